// What every browser test of the page shares: Debian's chromium through
// playwright-core, the static server, deadlines on every wait, and a
// handle on the page's automation hook (window.lab).
//
// A test file is run as `node NAME.test.mjs SITE_DIR SESSIONS_JSON`.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { accessSync, constants, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { firstDifference, readSessions } from "./diff.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export function commandLine() {
  const [siteDir, sessionsFile] = process.argv.slice(2);
  if (!siteDir || !sessionsFile) {
    process.stderr.write("usage: node NAME.test.mjs SITE_DIR SESSIONS_JSON\n");
    process.exit(2);
  }
  return { siteDir, sessions: () => readSessions(readFileSync(sessionsFile, "utf8")) };
}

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
export function within(ms, what, promise) {
  let timer;
  const deadline = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

export function startServer(dir, extra = []) {
  const child = spawn(process.execPath, [join(here, "..", "tools", "serve.mjs"), dir, ...extra],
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

export function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    timeout: 30000,
  });
}

// A page at url in a context of its own; its errors are collected.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 1000 }, acceptDownloads: true, ...options,
  });
  context.setDefaultTimeout(15000);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.lab, null, { timeout: 15000 });
  return new Lab(page, errors);
}

// The site served and a page open on it (in a context with `options`), for
// one file's tests: a file takes {server, browser, lab, page} in its
// before() and hands them back to closeSite in its after().
export async function openSite(siteDir, options = {}) {
  const server = await startServer(siteDir);
  const browser = await launch();
  const lab = await openPage(browser, server.url, options);
  return { server, browser, lab, page: lab.page };
}

export async function closeSite({ server, browser }) {
  await browser?.close();
  server?.child.kill("SIGTERM");
}

// The page through window.lab, every call with a deadline.
export class Lab {
  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }

  evaluate(ms, what, fn, arg) {
    return within(ms, what, this.page.evaluate(fn, arg));
  }

  async fresh(program) {
    await this.evaluate(20000, `starting the ${program} program`, (p) => window.lab.start(p), program);
    await this.idle();
  }

  idle(ms = 30000) {
    return this.evaluate(ms, "waiting for the program to go idle", () => window.lab.idle());
  }

  send(text) {
    return this.evaluate(5000, "sending input", (t) => window.lab.sendBytes(new TextEncoder().encode(t)), text);
  }

  async bytes(what) {
    return Buffer.from(await this.evaluate(20000, `reading the ${what}`, (name) => {
      const bytes = window.lab[name]();
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, what), "base64");
  }

  transcript() {
    return this.bytes("transcript");
  }

  session() {
    return this.bytes("session");
  }

  // The page answers a script quickly: its main thread is not held.
  responsive() {
    return this.evaluate(2000, "the page answering while the program works", () => 1);
  }

  // What axe-core finds serious or critical in the parts of the page that
  // `within` selects (the whole document by default), one line each.
  async seriousViolations(within = null) {
    await this.page.addScriptTag({ content: axeSource });
    return this.evaluate(30000, "axe-core", async (selectors) => {
      const result = await window.axe.run(selectors ?? document, { resultTypes: ["violations"] });
      return result.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join(", ")}`);
    }, within);
  }

  // Waits until the terminal's screen (what it has parsed so far) shows pattern.
  async screenShows(pattern, ms = 10000) {
    try {
      await this.page.waitForFunction((source) => {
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

  // One scripted session through the page: its output byte for byte, status 1.
  async runSession(s) {
    await this.evaluate(20000, "starting the program", (p) => window.lab.start(p), s.program);
    await this.evaluate(30000, "sending the input", (input) => {
      const text = atob(input);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) {
        bytes[i] = text.charCodeAt(i);
      }
      window.lab.sendBytes(bytes);
      window.lab.closeInput();
    }, s.input.toString("base64"));
    const status = await this.evaluate(90000, "waiting for the program to end", () => window.lab.exited());
    const got = await this.transcript();
    assert.ok(got.equals(s.output), `${s.program}: ${s.name}: ${firstDifference(got, s.output)}`);
    assert.equal(status, 1, "exit status");
  }
}

// Every scripted session through the page, one subtest each.
export async function checkSessions(t, lab, sessions) {
  for (const s of sessions) {
    await t.test(`${s.program}: ${s.name}`, { timeout: 120000 }, () => lab.runSession(s));
  }
}

// ---- Trees to type ------------------------------------------------------------

export const insertLines = (dates) => dates.map(([m, d, y]) => `i\n${m}\n${d}\n${y}\n`).join("");
export const ascending = (count) => Array.from({ length: count }, (_, k) => [
  1 + Math.floor(k / 28) % 12, 1 + (k % 28), 2000 + Math.floor(k / 336)]);

// Depths, height and height path of the BST the insertions build, for a
// test to hold the drawing to: the tree itself, built here.
export function expectedTree(dates) {
  const key = ([m, d, y]) => y * 10000 + m * 100 + d;
  const nodes = [];
  let root = null;
  for (const date of dates) {
    const node = { date, key: key(date), left: null, right: null, depth: 1, parent: null };
    if (!root) {
      root = node;
    } else {
      for (let at = root; ;) {
        const side = node.key < at.key ? "left" : "right";
        if (!at[side]) {
          at[side] = node;
          node.depth = at.depth + 1;
          node.parent = at;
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
  const text = (n) => n.date.join("/");
  const child = (n) => (n ? text(n) : null);
  return {
    height: height(root),
    nodes: nodes.map((n) => ({ date: text(n), depth: n.depth, onPath: Boolean(n.onPath),
                               parent: child(n.parent), left: child(n.left), right: child(n.right) })),
  };
}

// The tree as the program last posted it to the page, read by name, its
// typed arrays as plain ones (null before any).
export const postedTree = (page) => page.evaluate(() => {
  const s = window.lab.tree();
  return s && Object.fromEntries(Object.entries(s).map(([k, v]) => [k, ArrayBuffer.isView(v) ? Array.from(v) : v]));
});
