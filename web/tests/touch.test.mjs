// The page on a touch phone (390×844), used as a person with a finger uses
// it: a vertical drag scrolls the terminal's history and not the page, text
// that comes as input events with no key behind them (dictation, a
// suggestion) reaches the program, the menu keys and the number box type a
// whole command, and every target is a finger wide.
//
//   node touch.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { closeSite, commandLine, insertLines, launch, openPage, startServer } from "./harness.mjs";

const { siteDir } = commandLine();
const site = {};
let lab;
let page;

before(async () => {
  site.server = await startServer(siteDir);
  site.browser = await launch();
  lab = await openPage(site.browser, site.server.url, { viewport: { width: 390, height: 844 }, hasTouch: true,
                                                        isMobile: true });
  page = lab.page;
});

after(() => closeSite(site));

const answer = () => page.textContent(".answer-text");

test("a vertical drag on the terminal scrolls its history, not the page", { timeout: 60000 }, async () => {
  await lab.fresh("fast");
  await lab.send("h\nh\nh\n");
  await lab.idle();
  const cdp = await page.context().newCDPSession(page);
  const box = await page.$eval("#terminal", (t) => {
    t.scrollIntoView({ block: "center" });
    const b = t.getBoundingClientRect();
    return { x: b.left + b.width / 2, top: b.top + 30, bottom: b.bottom - 30 };
  });
  const where = () => page.evaluate(() => ({ row: window.lab.terminal.buffer.active.viewportY, page: window.scrollY }));
  const drag = async (from, to) => {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: box.x, y: from }] });
    for (let k = 1; k <= 8; k++) {
      await cdp.send("Input.dispatchTouchEvent",
                     { type: "touchMove", touchPoints: [{ x: box.x, y: from + (to - from) * k / 8 }] });
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForTimeout(100);
  };
  const start = await where();
  await drag(box.top, box.bottom);  // the finger moves down: back through the history
  const back = await where();
  assert.ok(back.row < start.row - 3, `the history went back from row ${start.row} to ${back.row}`);
  assert.equal(back.page, start.page, "the page stayed");
  await drag(box.bottom, box.top);
  assert.ok((await where()).row > back.row, "and forward again");
});

test("text from input events with no key events reaches the program", { timeout: 60000 }, async () => {
  await lab.fresh("fast");
  await lab.send(insertLines([[3, 7, 2011]]));
  await lab.idle();
  // Screen-reader mode is on, where the terminal itself drops such input.
  assert.equal(await page.evaluate(() => window.lab.terminal.options.screenReaderMode), true);
  await page.tap("#terminal");
  await page.keyboard.insertText("d");
  await page.tap('#command-keys [data-type="enter"]');
  await lab.idle();
  assert.match(await answer(), /^\[DISPLAY the list\]:\n3\/7\/2011$/);
});

test("the menu keys and the number box type a whole command", { timeout: 60000 }, async () => {
  await lab.fresh("slow");
  const key = (name) => page.tap(`#command-keys [data-type="${name}"]`);
  const number = async (n) => {
    await page.fill("#number", String(n));
    await page.tap("#number-entry button");
    await lab.idle();
  };
  await key("i");
  await key("enter");
  await lab.idle();
  for (const n of [12, 25, 2020]) {
    await number(n);
  }
  await key("d");
  await key("enter");
  await lab.idle();
  assert.match(await answer(), /^\[DISPLAY the list\]:\n\n12\/25\/2020$/);
  await key("h");
  await key("d");
  await key("back");
  await key("enter");
  await lab.idle();
  assert.match(await answer(), /The height is 1$/);
  const session = (await lab.session()).toString("latin1");
  assert.match(session, /Your choice is: h\n/, "typed as a key would, echoed");
});

test("every control is at least 44 px each way, and the tree one tap away", { timeout: 30000 }, async () => {
  const small = await page.$$eval("button, a[href], input, [role=radio]", (all) => all
    .filter((e) => e.offsetParent !== null && !e.closest("dialog"))
    .map((e) => [e.getAttribute("aria-label") || e.textContent.trim() || e.id, e.getBoundingClientRect()])
    .filter(([, b]) => b.width < 43.5 || b.height < 43.5)
    .map(([name, b]) => `${name}: ${Math.round(b.width)}×${Math.round(b.height)}`));
  assert.deepEqual(small, []);
  await page.tap(".to-tree");
  await page.waitForFunction(() => {
    const b = document.getElementById("tree-panel").getBoundingClientRect();
    return b.top >= -1 && b.top < window.innerHeight / 2;
  }, null, { timeout: 5000 });
});

test("no errors on the page", () => {
  assert.deepEqual(lab.errors, []);
});
