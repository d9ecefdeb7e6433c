// The page beside the native programs: for a few heavy commands, the page's
// time to the next prompt (parsed by its terminal), the native program's
// over pipes, their ratio, and the longest gap between the page's animation
// frames meanwhile; then what a first load and a reload cost (bytes on the
// wire, answers 304), the one-file page's first prompt from disk, what a New
// run and a switch fetch, and the CPU the browser uses after Stop and after a New run.
// Any version of the site will do: it needs window.lab (start, sendBytes,
// stop, terminal) and the programs' prompts.
//
//   node bench/web/page-bench.mjs SITE_DIR NATIVE_BUILD_DIR [--runs N] [--quick] [--commands] [--only TEXT]
//
// NATIVE_BUILD_DIR: a native build (build/release, build/test) holding both
// programs. --runs N: each command N times on each side (3 unless given),
// the median shown with the range. --quick: smaller sizes, to try the bench.
// --commands: the commands' figures alone; --only TEXT: the commands whose
// name starts with TEXT.
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { ascending, insertLines, launch, startServer, within } from "../../web/tests/harness.mjs";

import { NativeRun } from "./native.mjs";
import { cpuTimes, usedBetween } from "./threads.mjs";

const PROBE = fileURLToPath(new URL("page-probe.js", import.meta.url));
const NATIVE = { fast: "Solutions/Fast Solution/sample", slow: "Solutions/Slow Solution/sample" };
const STAGE_MS = 600000;

function cases(quick) {
  const big = quick ? [10000, 30000] : [100000, 1000000];
  return [
    { name: `T with ${big[1]} dates`, program: "fast", setup: ["", 0], command: [`t\n${big[1]}\n`, 1] },
    ...big.map((n) => ({ name: `D of the dates after T ${n}`, program: "fast",
                         setup: [`t\n${n}\n`, 1], command: ["d\n", 1] })),
    { name: `E with n = ${quick ? 1000 : 10000}`, program: "fast", setup: ["", 0],
      command: [`e\n${quick ? 1000 : 10000}\n`, 1] },
    { name: `${quick ? 5 : 20} slow H on a ${quick ? 16 : 22}-date chain`, program: "slow",
      setup: [insertLines(ascending(quick ? 16 : 22)), quick ? 16 : 22], command: ["h\n".repeat(quick ? 5 : 20), quick ? 5 : 20] },
  ];
}

// ---- The page -----------------------------------------------------------------

async function openPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript({ path: PROBE });
  const requests = [];
  page.on("request", (request) => requests.push(request));
  page.on("pageerror", (error) => process.stderr.write(`page error: ${error.message}\n`));
  await page.goto(url);
  await waitForPrompts(page, 1);
  return { page, requests };
}

function waitForPrompts(page, count) {
  return page.waitForFunction((n) => window.benchProbe.prompts >= n, count, { timeout: 60000, polling: 10 });
}

const prompts = (page) => page.evaluate(() => window.benchProbe.prompts);

async function freshRun(page, program) {
  const before = await prompts(page);
  await within(60000, `starting the ${program} program`, page.evaluate((p) => window.lab.start(p), program));
  await waitForPrompts(page, before + 1);
}

// Sends input and waits for `count` more prompts: the time to the last, and
// the longest gap between animation frames from sending to then.
function pageStage(page, input, count) {
  return within(STAGE_MS, `the page's prompt after ${JSON.stringify(input.slice(0, 20))}`,
    page.evaluate(async ({ input, count }) => {
      const probe = window.benchProbe;
      const target = probe.prompts + count;
      probe.frames = [];
      const started = performance.now();
      if (input.length > 0) {
        window.lab.sendBytes(new TextEncoder().encode(input));
      }
      await new Promise((resolve) => {
        const check = () => (probe.prompts >= target ? resolve() : setTimeout(check, 5));
        check();
      });
      const ended = probe.lastPromptAt;
      const times = [started, ...probe.frames.filter((t) => t > started && t < ended), ended];
      probe.frames = null;
      let gap = 0;
      for (let i = 1; i < times.length; i++) {
        gap = Math.max(gap, times[i] - times[i - 1]);
      }
      return { ms: ended - started, gap };
    }, { input, count }));
}

// ---- The native programs ------------------------------------------------------

async function nativeStage(binary, c) {
  const run = new NativeRun(binary);
  await run.stage("", 1);
  await run.stage(...c.setup);
  const ms = await run.stage(...c.command);
  await run.end();
  return ms;
}

// ---- CPU while the page should be quiet ---------------------------------------

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser's CPU (cores busy) in each window of `step` ms over `ms`,
// and the threads that used the most (summed window by window, so that a
// thread that ends meanwhile still counts for the windows it lived through).
async function cpuOver(ms, step = 500) {
  const windows = [];
  const threads = new Map();
  let last = cpuTimes();
  for (let t = 0; t < ms; t += step) {
    await sleep(step);
    const now = cpuTimes();
    windows.push(usedBetween(last.processes, now.processes).reduce((sum, [, s]) => sum + s, 0) / (step / 1000));
    for (const [name, s] of usedBetween(last.threads, now.threads)) {
      threads.set(name, (threads.get(name) ?? 0) + s);
    }
    last = now;
  }
  return { windows, threads: [...threads].sort((a, b) => b[1] - a[1]).slice(0, 4) };
}

function cpuLine(what, { windows, threads }) {
  const top = threads.map(([name, s]) => `${name} ${s.toFixed(2)} s`).join(", ");
  return `${what}: cores busy per 0.5 s: ${windows.map((w) => w.toFixed(2)).join(" ")}\n    most CPU: ${top}`;
}

// ---- The whole bench ----------------------------------------------------------

// What a step fetches from the server (blob: and data: URLs fetch nothing).
async function requestsOf(page, requests, site, what, step) {
  requests.length = 0;
  await step();
  await sleep(200);
  const names = requests.filter((r) => r.url().startsWith(site)).map((r) => r.url().slice(site.length));
  const wasm = names.filter((n) => n.endsWith(".wasm")).length;
  return `${what}: ${names.length} requests (${wasm} of .wasm)${names.length ? ": " + names.join(", ") : ""}`;
}

// What a load fetched: its requests, their bodies' bytes and the bytes on
// the wire (compressed bodies and headers), and how many were answered 304.
async function fetchedFigures(requests, site) {
  const fetched = requests.filter((r) => r.url().startsWith(site));
  let bytes = 0;
  let wire = 0;
  let unchanged = 0;
  for (const request of fetched) {
    const response = await request.response();
    bytes += (await response?.body().catch(() => null))?.length ?? 0;
    const sizes = await request.sizes();
    wire += sizes.responseBodySize + sizes.responseHeadersSize;
    unchanged += response?.status() === 304 ? 1 : 0;
  }
  return `${fetched.length} requests (${unchanged} answered 304), ${bytes} bytes, ${wire} on the wire`;
}

async function loadFigures(out, page, requests, site) {
  const firstPrompt = await page.evaluate(() => window.benchProbe.firstPromptAt);
  out(`first load: first prompt ${firstPrompt.toFixed(0)} ms after navigation; ${await fetchedFigures(requests, site)}`);
  requests.length = 0;
  await page.reload();
  await waitForPrompts(page, 1);
  const again = await page.evaluate(() => window.benchProbe.firstPromptAt);
  out(`reload: first prompt ${again.toFixed(0)} ms after navigation; ${await fetchedFigures(requests, site)}`);
}

// The one-file page opened from disk: its first prompt.
async function diskFigures(out, browser, siteDir) {
  const { page } = await openPage(browser, pathToFileURL(join(siteDir, "..", "bst-heights.html")).href);
  const firstPrompt = await page.evaluate(() => window.benchProbe.firstPromptAt);
  out(`the one-file page from disk: first prompt ${firstPrompt.toFixed(0)} ms after navigation`);
  await page.context().close();
}

async function requestFigures(out, page, requests, site) {
  for (const [what, program] of [["New run", "fast"], ["switch to slow", "slow"], ["switch back to fast", "fast"]]) {
    out(await requestsOf(page, requests, site, what, () => freshRun(page, program)));
  }
}

async function cpuFigures(out, page) {
  await freshRun(page, "fast");
  out(cpuLine("idle at a prompt", await cpuOver(2000)));
  await freshRun(page, "slow");
  await pageStage(page, insertLines(ascending(32)), 32);
  await page.evaluate(() => window.lab.sendBytes(new TextEncoder().encode("h\n")));
  await sleep(1000);
  await page.evaluate(() => window.lab.stop());
  out(cpuLine("after Stop during a slow H", await cpuOver(4000)));
  await freshRun(page, "fast");
  out(cpuLine("after a New run's first prompt", await cpuOver(4000)));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs, digits) =>
  `${median(xs).toFixed(digits)} [${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}]`;

async function commandFigures(out, page, nativeDir, { quick, runs, only }) {
  out(`${`command (median [range] of ${runs} runs)`.padEnd(38)} ${"page ms".padEnd(21)} ${"native ms".padEnd(20)} ` +
      "ratio  longest frame gap ms");
  for (const c of cases(quick).filter((c) => c.name.startsWith(only))) {
    const native = [];
    const pageMs = [];
    const gaps = [];
    for (let k = 0; k < runs; k++) {
      native.push(await nativeStage(`${nativeDir}/${NATIVE[c.program]}`, c));
      await freshRun(page, c.program);
      await pageStage(page, ...c.setup);
      const { ms, gap } = await pageStage(page, ...c.command);
      pageMs.push(ms);
      gaps.push(gap);
    }
    out(`${c.name.padEnd(38)} ${spread(pageMs, 0).padEnd(21)} ${spread(native, 1).padEnd(20)} ` +
        `${(median(pageMs) / median(native)).toFixed(1).padStart(5)}  ${spread(gaps, 0)}`);
  }
}

function options(args) {
  const quick = args.includes("--quick");
  const commandsOnly = args.includes("--commands");
  const at = args.indexOf("--runs");
  const runs = at >= 0 ? Number(args[at + 1]) : 3;
  const onlyAt = args.indexOf("--only");
  const only = onlyAt >= 0 ? args[onlyAt + 1] : "";
  const valued = new Set([at + 1, onlyAt + 1].filter((i) => i > 0));
  const [siteDir, nativeDir] = args.filter((a, i) => !a.startsWith("--") && !valued.has(i));
  if (!siteDir || !nativeDir || !(Number.isInteger(runs) && runs > 0)) {
    process.stderr.write("usage: node page-bench.mjs SITE_DIR NATIVE_BUILD_DIR [--runs N] [--quick] [--commands] [--only TEXT]\n");
    process.exit(2);
  }
  return { siteDir, nativeDir, quick, runs, commandsOnly, only };
}

async function main() {
  const { siteDir, nativeDir, commandsOnly, ...how } = options(process.argv.slice(2));
  const out = (line) => process.stdout.write(`${line}\n`);
  const server = await startServer(siteDir);
  const browser = await launch();
  try {
    out(`site ${siteDir}, native ${nativeDir}, Chromium ${browser.version()}`);
    const { page, requests } = await openPage(browser, server.url);
    if (!commandsOnly) {
      await loadFigures(out, page, requests, server.url);
      await diskFigures(out, browser, siteDir);
      await requestFigures(out, page, requests, server.url);
      out("");
      await cpuFigures(out, page);
      out("");
    }
    await commandFigures(out, page, nativeDir, how);
  } finally {
    await browser.close();
    server.child.kill("SIGTERM");
  }
}

await main();
