// How the page reaches a browser: the one-file page beside the site runs
// every scripted session with nothing else, the exact law's worker included,
// opened from disk and served; on the served site each program is fetched
// once per page load, however many runs follow; a session's link replays it
// the same, served and from disk; and the site's own index.html opened from
// disk says what to do instead of waiting for ever.
//
//   node delivery.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";

import { ascending, checkSessions, commandLine, insertLines, Lab, launch, openPage, startServer } from "./harness.mjs";

const { siteDir, sessions } = commandLine();
const oneFile = pathToFileURL(join(siteDir, "..", "bst-heights.html")).href;
let browser;

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

// Every URL the page and its workers ask for from now on.
function requestsOf(context) {
  const urls = [];
  context.on("request", (request) => urls.push(request.url()));
  return urls;
}

// The one-file page, its every session and the exact law, with nothing
// loaded but itself: opened from disk, and put on some host.
async function checkOneFile(t, url) {
  const context = await browser.newContext();
  context.setDefaultTimeout(15000);
  const urls = requestsOf(context);
  const page = await context.newPage();
  const lab = new Lab(page, []);
  page.on("pageerror", (error) => lab.errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.lab, null, { timeout: 15000 });
  await checkSessions(t, lab, sessions());

  await lab.fresh("fast");
  await lab.send("e\n100\n");
  await lab.idle();
  // E[H_100] = 13.2858...: the law's worker ran.
  await page.waitForFunction(() => /13\.28\d/.test(document.getElementById("experiment-panel").textContent),
                             null, { timeout: 20000 });
  assert.deepEqual(urls.filter((u) => !u.startsWith("data:")), [url], "what the page loaded");
  assert.deepEqual(lab.errors, []);
  await context.close();
}

test("the one-file page opened from disk runs every session and the exact law with nothing else",
     { timeout: 600000 }, (t) => checkOneFile(t, oneFile));

test("the one-file page put on a host runs every session and the exact law with nothing else",
     { timeout: 600000 }, async (t) => {
  const server = await startServer(join(siteDir, ".."));
  try {
    await checkOneFile(t, `${server.url}bst-heights.html`);
  } finally {
    server.child.kill("SIGTERM");
  }
});

test("each program is fetched once per page load: a New run and a switch back fetch nothing",
     { timeout: 120000 }, async () => {
  const server = await startServer(siteDir);
  try {
    const lab = await openPage(browser, server.url);
    await lab.idle();
    const urls = requestsOf(lab.page.context());
    for (const program of ["fast", "slow", "fast", "slow", "fast"]) {
      await lab.fresh(program);
    }
    const fetched = urls.filter((url) => url.startsWith(server.url)).map((url) => url.slice(server.url.length));
    assert.deepEqual(fetched.sort(), ["slow/sample.js", "slow/sample.wasm"], "what was fetched after the first load");
    assert.deepEqual(lab.errors, []);
  } finally {
    server.child.kill("SIGTERM");
  }
});

test("a session's link replays it, on the served page and in the one-file page from disk", { timeout: 120000 },
     async () => {
  const server = await startServer(siteDir);
  try {
    const lab = await openPage(browser, `${server.url}?program=slow`);
    await lab.idle();
    await lab.page.click("#terminal");
    for (const line of ["i", "3", "7", "2011", "i 1 2 2009", "d", "x", "h"]) {
      await lab.page.keyboard.type(line);
      await lab.page.keyboard.press("Enter");
      await lab.idle();
    }
    await lab.page.click("#copy-link");
    const link = await lab.page.inputValue("#session-link");
    const { hash } = new URL(link);
    assert.match(hash, /^#replay=slow:[A-Za-z0-9_-]+$/);
    const want = { transcript: await lab.transcript(), session: await lab.session() };
    await lab.page.context().close();

    for (const url of [link, oneFile + hash]) {
      const again = await openPage(browser, url);
      await again.idle();
      assert.ok((await again.transcript()).equals(want.transcript), `${url}: the same transcript`);
      assert.ok((await again.session()).equals(want.session), `${url}: the same session`);
      assert.equal(await again.page.textContent(".replay-text"), "Replayed: the run goes on as yours.");
      assert.deepEqual(again.errors, []);
      await again.page.context().close();
    }
  } finally {
    server.child.kill("SIGTERM");
  }
});

test("a replay stopped midway types no more, and the run goes on", { timeout: 60000 }, async () => {
  const server = await startServer(siteDir);
  try {
    // A chain of 30 for the slow height to work on (120 lines), then H, then D:
    // Stop while the H works.
    const input = Buffer.from(insertLines(ascending(30)) + "h\nd\n", "latin1").toString("base64url");
    const lab = await openPage(browser, `${server.url}#replay=slow:${input}`);
    await lab.page.waitForFunction(() => /: 121 of 122 lines typed/.test(document.querySelector(".replay-text").textContent),
                                   null, { timeout: 30000, polling: 10 });
    await lab.page.click(".replay-stop");
    await lab.idle(60000);
    assert.equal(await lab.page.textContent(".replay-text"),
                 "Replay stopped: 1 line of the link left out; the run goes on as yours.");
    const transcript = (await lab.transcript()).toString("latin1");
    assert.match(transcript, /The height is 30\n/);
    assert.doesNotMatch(transcript, /\[DISPLAY the list\]/);
    await lab.send("d\n");
    await lab.idle();
    assert.match((await lab.transcript()).toString("latin1"), /\[DISPLAY the list\]/, "the run takes input as ever");
    assert.deepEqual(lab.errors, []);
  } finally {
    server.child.kill("SIGTERM");
  }
});

test("the site's index.html opened from disk says in one line what to do", { timeout: 30000 }, async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(siteDir, "index.html")).href);
    const status = (await page.textContent("#run-status", { timeout: 10000 })).trim();
    assert.equal(status, "Opened from disk, this page cannot run: open bst-heights.html, one folder up, which runs " +
                         "from disk, or serve this folder (script/web does, in the source tree).");
    // The link leads to the one-file page, which runs there.
    await page.click("#run-status a");
    await page.waitForFunction(() => window.lab, null, { timeout: 15000 });
    assert.equal(new URL(page.url()).pathname.split("/").pop(), "bst-heights.html");
  } finally {
    await context.close();
  }
});
