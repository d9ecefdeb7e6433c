// The page in a browser: the scripted sessions byte for byte through its
// automation hook, then typing, pasting, the slow height's cost, Stop,
// Close input, E, a large T and Save transcript through the page itself.
//
//   node web/tests/page.test.mjs SITE_DIR SESSIONS_JSON
//
// Drives Debian's chromium (found on PATH, or CHROMIUM names it) through
// playwright-core. Every wait has a deadline.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync }
  from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const [siteDir, sessionsFile] = process.argv.slice(2);
if (!siteDir || !sessionsFile) {
  process.stderr.write("usage: node page.test.mjs SITE_DIR SESSIONS_JSON\n");
  process.exit(2);
}

// ---- Harness ----------------------------------------------------------------

function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // Not here.
      }
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium), nor CHROMIUM set");
}

// A promise that fails after ms: page.evaluate itself never gives up.
function within(ms, what, promise) {
  let timer;
  const deadline = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

function startServer(dir) {
  const child = spawn(process.execPath, [join(here, "..", "tools", "serve.mjs"), dir],
                      { stdio: ["ignore", "pipe", "inherit"] });
  return within(10000, "the static server", new Promise((resolve, reject) => {
    let seen = "";
    child.stdout.on("data", (d) => {
      seen += d;
      if (seen.includes("\n")) {
        resolve({ child, url: seen.trim() });
      }
    });
    child.on("exit", (status) => reject(new Error(`the static server ended with status ${status}`)));
  }));
}

let server;
let browser;
let page;
const pageErrors = [];

before(async () => {
  server = await startServer(siteDir);
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    timeout: 30000,
  });
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, acceptDownloads: true });
  context.setDefaultTimeout(15000);
  page = await context.newPage();
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => window.lab, null, { timeout: 15000 });
});

after(async () => {
  if (process.env.SHOTS) {
    await page?.screenshot({ path: join(process.env.SHOTS, "last.png"), fullPage: true }).catch(() => {});
  }
  await browser?.close();
  server?.child.kill("SIGTERM");
});

const evaluate = (ms, what, fn, arg) => within(ms, what, page.evaluate(fn, arg));

async function fresh(program) {
  await evaluate(20000, `starting the ${program} program`, (p) => window.lab.start(p), program);
  await idle();
}

const idle = (ms = 30000) => evaluate(ms, "waiting for the program to go idle", () => window.lab.idle());

const send = (text) => evaluate(5000, "sending input", (t) => window.lab.sendBytes(new TextEncoder().encode(t)), text);

const transcript = async () => Buffer.from(await evaluate(20000, "reading the transcript", () => {
  const bytes = window.lab.transcript();
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}), "base64");

// Waits until the terminal's screen (what it has parsed so far) shows pattern.
async function screenShows(pattern, ms = 10000) {
  try {
    await page.waitForFunction((source) => {
      const buffer = window.lab.terminal.buffer.active;
      const lines = [];
      for (let i = 0; i < buffer.length; i++) {
        lines.push(buffer.getLine(i).translateToString(true));
      }
      return new RegExp(source).test(lines.join("\n"));
    }, pattern.source, { timeout: ms, polling: 100 });
  } catch {
    assert.fail(`the terminal does not show ${pattern} within ${ms} ms`);
  }
}

// The page answers a script quickly: its main thread is not held.
const responsive = () => evaluate(2000, "the page answering while the program works", () => 1);

// Each node the SVG draws, in the order drawn (key order).
const drawnNodes = () => page.$$eval("svg.tree-svg circle.node", (nodes) =>
  nodes.map((n) => ({ date: n.dataset.date, depth: Number(n.dataset.depth), onPath: n.dataset.onPath === "true",
                      fill: n.getAttribute("fill") })));

function firstDifference(actual, expected) {
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) {
    at++;
  }
  const around = (b) => JSON.stringify(b.subarray(Math.max(0, at - 60), at + 60).toString("latin1"));
  return `first difference at byte ${at} (lengths ${actual.length} and ${expected.length}):\n` +
         `  got      ${around(actual)}\n  expected ${around(expected)}`;
}

// Depths, height and height path of the BST the insertions build, for the
// test to hold the drawing to: the tree itself, built here.
function expectedTree(dates) {
  const key = ([m, d, y]) => y * 10000 + m * 100 + d;
  const nodes = [];
  let root = null;
  for (const date of dates) {
    const node = { date, key: key(date), left: null, right: null, depth: 1 };
    if (!root) {
      root = node;
    } else {
      let at = root;
      for (;;) {
        const side = node.key < at.key ? "left" : "right";
        if (!at[side]) {
          at[side] = node;
          node.depth = at.depth + 1;
          break;
        }
        at = at[side];
      }
    }
    nodes.push(node);
  }
  const height = (n) => (n ? 1 + Math.max(height(n.left), height(n.right)) : 0);
  for (let at = root; at;) {
    at.onPath = true;
    at = height(at.left) > height(at.right) ? at.left : at.right;
  }
  nodes.sort((a, b) => a.key - b.key);
  return {
    height: height(root),
    nodes: nodes.map((n) => ({ date: n.date.join("/"), depth: n.depth, onPath: Boolean(n.onPath) })),
  };
}

const insertLines = (dates) => dates.map(([m, d, y]) => `i\n${m}\n${d}\n${y}\n`).join("");
const ascending = (count) => Array.from({ length: count }, (_, k) => [1 + Math.floor(k / 28) % 12, 1 + (k % 28),
                                                                      2000 + Math.floor(k / 336)]);

// ---- The scripted sessions --------------------------------------------------

test("scripted sessions, byte for byte", { timeout: 30 * 60 * 1000 }, async (t) => {
  const sessions = JSON.parse(readFileSync(sessionsFile, "utf8"));
  assert.ok(Array.isArray(sessions) && sessions.length > 0, "the sessions file holds sessions");
  for (const s of sessions) {
    await t.test(`${s.program}: ${s.name}`, { timeout: 120000 }, async () => {
      await evaluate(20000, "starting the program", (p) => window.lab.start(p), s.program);
      await evaluate(30000, "sending the input", (input) => {
        const text = atob(input);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i++) {
          bytes[i] = text.charCodeAt(i);
        }
        window.lab.sendBytes(bytes);
        window.lab.closeInput();
      }, s.input);
      const status = await evaluate(90000, "waiting for the program to end", () => window.lab.exited());
      const got = await transcript();
      const expected = Buffer.from(s.output, "base64");
      assert.ok(got.equals(expected), `${s.program}: ${s.name}: ${firstDifference(got, expected)}`);
      assert.equal(status, 1, "exit status");
    });
  }
  console.log(`# ${sessions.length} scripted sessions checked`);
});

// ---- Through the page -------------------------------------------------------

test("typing a date through the terminal, with a correction", { timeout: 60000 }, async () => {
  await fresh("fast");
  await page.click("#terminal");
  for (const [keys, press] of [["i", "Enter"], ["3", "Enter"], ["7", "Enter"], ["20111", "Backspace"],
                               ["", "Enter"], ["d", "Enter"]]) {
    if (keys) {
      await page.keyboard.type(keys);
    }
    await page.keyboard.press(press);
  }
  await idle();
  const out = (await transcript()).toString("latin1");
  assert.match(out, /\n\s*3\/7\/2011\s*\n/, "D lists the date");
  assert.doesNotMatch(out, /20111/, "the echo and the correction stay out of the transcript");
  assert.deepEqual((await drawnNodes()).map(({ date, depth }) => ({ date, depth })), [{ date: "3/7/2011", depth: 1 }]);
  await screenShows(/Your choice is: i\n/);  // the typed line is echoed
  assert.match(await page.getAttribute("svg.tree-svg", "aria-label"), /1 date/);
});

test("a pasted script of 1,000 lines", { timeout: 120000 }, async () => {
  // 250 distinct dates of 2000 in a scrambled but fixed order.
  const order = Array.from({ length: 250 }, (_, k) => (k * 97 + 31) % 250);
  const dates = order.map((k) => [1 + (k % 12), 1 + Math.floor(k / 12), 2000]);
  const script = insertLines(dates);
  assert.equal(script.split("\n").length - 1, 1000);
  const expected = expectedTree(dates);

  await fresh("fast");
  // The last line has no line end: it stays in the line being typed.
  await evaluate(10000, "pasting", (text) => window.lab.terminal.paste(text), script + "d");
  await idle(60000);
  assert.equal(await page.textContent("#tree-size"), "250");
  assert.equal(await page.textContent("#tree-height"), String(expected.height));
  const drawn = (await drawnNodes()).map(({ date, depth, onPath }) => ({ date, depth, onPath }));
  assert.deepEqual(drawn, expected.nodes);
  const prompts = (await transcript()).toString("latin1").split("Your choice is: ").length - 1;
  assert.equal(prompts, 251, "one menu per insertion, and the last");
  assert.doesNotMatch((await transcript()).toString("latin1"), /\[DISPLAY the list\]/, "the partial line is not sent");
  await page.click("#terminal");
  await page.keyboard.press("Enter");
  await idle();
  const listed = (await transcript()).toString("latin1").match(/\d+\/\d+\/2000/g);
  assert.deepEqual(listed, expected.nodes.map((n) => n.date), "Enter sends it: D lists the dates in order");
});

test("the slow height's cost on chains", { timeout: 60000 }, async (t) => {
  for (const k of [4, 10]) {
    await t.test(`a chain of ${k} below the root: ${3 * 2 ** k - 1} evaluations`, async () => {
      await fresh("slow");
      await send(insertLines(ascending(k + 1)) + "h\n");
      await idle();
      const shown = await page.textContent("#evaluations");
      assert.equal(shown, (3 * 2 ** k - 1).toLocaleString("en-US"));
      const fills = new Set((await drawnNodes()).map((n) => n.fill));
      assert.ok(fills.size >= 2, `nodes coloured by evaluations (${[...fills].join(", ")})`);
      assert.ok(await page.isVisible("#tree-legend"), "the colour legend is shown");
    });
  }
  await t.test("the fast height: one visit per node", async () => {
    await fresh("fast");
    await send(insertLines(ascending(11)) + "h\n");
    await idle();
    assert.match(await page.textContent("#tree-cost"), /one visit per node: 11 visits/);
  });
});

test("Stop during a slow height that would take hours", { timeout: 90000 }, async () => {
  await fresh("slow");
  await send(insertLines(ascending(40)) + "h\n");
  await page.waitForSelector('#run-status[data-state="working"]', { timeout: 15000 });
  for (let i = 0; i < 3; i++) {
    await responsive();
    await page.waitForTimeout(200);
  }
  await page.click("#stop");
  assert.match(await page.textContent("#run-status"), /Stopped/);
  await screenShows(/Stopped/);
  assert.equal(await evaluate(5000, "the stopped run's status", () => window.lab.exited()), null);
  await page.click("#new-run");
  await page.waitForSelector('#run-status[data-state="waiting"]', { timeout: 20000 });
  await send("h\n");
  await idle();
  assert.match((await transcript()).toString("latin1"), /The height is 0\n/);
});

test("Close input ends the run with status 1", { timeout: 30000 }, async () => {
  await fresh("fast");
  await page.click("#close-input");
  assert.equal(await evaluate(10000, "the program ending", () => window.lab.exited()), 1);
  assert.equal(await page.textContent("#run-status"), "The program ended with status 1.");
  await screenShows(/The program ended with status 1\./);
  assert.ok(await page.isDisabled("#stop"));
});

test("E with n = 100: the histogram beside the exact law", { timeout: 60000 }, async () => {
  await fresh("fast");
  await send("e\n100\n");
  await idle();
  await page.waitForSelector('svg.histogram[data-law="drawn"]', { timeout: 30000 });
  const bars = await page.$$eval("svg.histogram rect.bar", (rs) =>
    rs.map((r) => [Number(r.dataset.height), Number(r.dataset.count)]));
  const trees = bars.reduce((sum, [, c]) => sum + c, 0);
  assert.equal(trees, 200);
  const mean = bars.reduce((sum, [h, c]) => sum + h * c, 0) / trees;
  assert.ok((await page.textContent("#measured-mean")).startsWith(mean.toFixed(4)));
  assert.ok((await page.textContent("#exact-mean")).startsWith("13.2858"));
  const law = await page.$$eval("svg.histogram circle.law", (cs) => cs.map((c) => Number(c.dataset.probability)));
  assert.ok(law.length >= 5 && law.reduce((a, b) => a + b, 0) > 0.99, "the law's points are drawn");
});

test("a T of 100,000 draws on the canvas without holding the page", { timeout: 120000 }, async () => {
  await fresh("fast");
  await send("t\n100000\n");
  const done = idle(100000);
  let finished = false;
  done.then(() => { finished = true; }, () => { finished = true; });
  while (!finished) {
    await responsive();
    await page.waitForTimeout(150);
  }
  await done;
  await responsive();
  const size = Number((await page.textContent("#tree-size")).replace(/,/g, ""));
  assert.ok(size > 3000, `a large tree (${size} nodes)`);
  assert.ok(await page.isVisible("canvas.tree-canvas"));
  assert.equal(await page.$("svg.tree-svg"), null, "no SVG of that many nodes");
});

test("Save transcript downloads exactly the program's output", { timeout: 30000 }, async () => {
  await fresh("slow");
  await send("i 3 7 2011\nd\nh\n");
  await idle();
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), page.click("#save")]);
  assert.equal(download.suggestedFilename(), "transcript.txt");
  const saved = readFileSync(await download.path());
  assert.ok(saved.equals(await transcript()), "the file holds the transcript's bytes");
});

test("the static server", { timeout: 20000 }, async () => {
  const site = (path) => fetch(server.url + path);
  for (const [path, type] of [["fast/sample.wasm", "application/wasm"], ["page.js", "text/javascript"],
                              ["style.css", "text/css"], ["", "text/html"], ["no-such-file.txt", null]]) {
    const response = await site(path);
    assert.equal(response.status, type ? 200 : 404, path);
    if (type) {
      assert.ok(response.headers.get("content-type").startsWith(type), `${path}: ${response.headers.get("content-type")}`);
    }
  }

  // A file beside the served folder, asked for past the folder's edge.
  const top = mkdtempSync(join(tmpdir(), "serve-"));
  mkdirSync(join(top, "site"));
  writeFileSync(join(top, "site", "index.html"), "<p>inside</p>");
  writeFileSync(join(top, "secret.txt"), "outside");
  symlinkSync(join(top, "secret.txt"), join(top, "site", "link.txt"));
  const other = await startServer(join(top, "site"));
  try {
    const { port } = new URL(other.url);
    const raw = (path) => within(5000, `GET ${path}`, new Promise((resolve, reject) => {
      get({ host: "127.0.0.1", port, path }, (response) => {
        response.resume();
        resolve(response.statusCode);
      }).on("error", reject);
    }));
    for (const [path, status] of [["/index.html", 200], ["/../secret.txt", 404], ["/..%2fsecret.txt", 404],
                                  ["/%2e%2e/secret.txt", 404], ["/site/../../secret.txt", 404], ["/link.txt", 404]]) {
      assert.equal(await raw(path), status, path);
    }
  } finally {
    other.child.kill("SIGTERM");
    rmSync(top, { recursive: true, force: true });
  }

  for (const args of [["--bogus"], ["--port", "x"], []]) {
    const bad = spawn(process.execPath, [join(here, "..", "tools", "serve.mjs"), ...(args.length ? [siteDir] : []), ...args],
                      { stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    bad.stderr.on("data", (d) => { errors += d; });
    const status = await within(10000, "a bad option", new Promise((resolve) => bad.on("exit", resolve)));
    assert.equal(status, 2, args.join(" "));
    assert.equal(errors.trim().split("\n").length, 1, "one line on stderr");
  }
});

test("no errors on the page", () => {
  assert.deepEqual(pageErrors, []);
});
