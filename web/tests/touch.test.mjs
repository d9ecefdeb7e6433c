// The page on a small touch phone (360×640), used as a person with a finger
// uses it: a vertical drag scrolls the terminal's history and a sideways one
// its columns, neither the page; text that comes as input events with no key
// behind them (dictation, a suggestion) reaches the program, the menu keys
// and the number box type a whole command, every target is a finger wide
// and clear of the drawing, the steps on the drawing go by taps, and the
// hints speak of fingers.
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
  lab = await openPage(site.browser, site.server.url, { viewport: { width: 360, height: 640 }, hasTouch: true,
                                                        isMobile: true });
  page = lab.page;
});

after(() => closeSite(site));

const answer = () => page.textContent(".answer-text");

test("a drag on the terminal scrolls its history up and down, its columns sideways, never the page",
     { timeout: 60000 }, async () => {
  await lab.fresh("fast");
  await lab.send("h\nh\nh\n");
  await lab.idle();
  const cdp = await page.context().newCDPSession(page);
  const box = await page.$eval("#terminal", (t) => {
    t.scrollIntoView({ block: "center" });
    const b = t.getBoundingClientRect();
    return { top: b.top + 30, bottom: b.bottom - 30, middle: b.top + b.height / 2 };
  });
  const where = () => page.evaluate(() => ({ row: window.lab.terminal.buffer.active.viewportY, page: window.scrollY,
                                             across: window.scrollX,
                                             columns: document.querySelector(".terminal-frame").scrollLeft }));
  const drag = async ([x0, y0], [x1, y1]) => {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: x0, y: y0 }] });
    for (let k = 1; k <= 8; k++) {
      await cdp.send("Input.dispatchTouchEvent",
                     { type: "touchMove", touchPoints: [{ x: x0 + (x1 - x0) * k / 8, y: y0 + (y1 - y0) * k / 8 }] });
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForTimeout(100);
  };
  const start = await where();
  await drag([180, box.top], [180, box.bottom]);  // the finger moves down: back through the history
  const back = await where();
  assert.ok(back.row < start.row - 3, `the history went back from row ${start.row} to ${back.row}`);
  assert.equal(back.page, start.page, "the page stayed");
  await drag([180, box.bottom], [180, box.top]);
  assert.ok((await where()).row > back.row, "and forward again");

  // The menu's lines are wider than the phone: a finger moving left shows their ends.
  assert.ok(await page.$eval(".terminal-frame", (f) => f.scrollWidth > f.clientWidth + 100), "84 columns are wider");
  const before = await where();
  await drag([300, box.middle], [60, box.middle + 10]);
  const across = await where();
  assert.ok(across.columns > 150, `the columns moved ${across.columns} px`);
  assert.deepEqual([across.page, across.across, across.row], [start.page, 0, before.row], "the page and the rows stayed");
  await drag([60, box.middle], [300, box.middle]);
  assert.equal((await where()).columns, 0, "and back to the menu's start");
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

test("the steps on the drawing go by taps, its controls clear of it, its hint for a finger", { timeout: 30000 }, async () => {
  await lab.fresh("fast");
  await lab.send(insertLines([[3, 7, 2011], [1, 2, 2009], [5, 5, 2015], [7, 4, 2013]]));
  await lab.idle();
  await page.tap('#command-keys [data-type="s"]');
  await page.tap('#command-keys [data-type="enter"]');
  for (const n of [7, 4, 2013]) {
    await page.fill("#number", String(n));
    await page.tap("#number-entry button");
    await lab.idle();
  }
  const watching = () => page.evaluate(() => window.lab.watching());
  assert.equal((await watching()).steps, 3);
  if ((await watching()).playing) {
    await page.tap('[data-watch="play"]');
  }
  await page.tap('[data-watch="end"]');
  assert.equal((await watching()).position, 3);
  await page.tap('[data-watch="back"]');
  await page.tap('[data-watch="back"]');
  assert.equal((await watching()).position, 1);
  await page.tap('[data-watch="forward"]');
  assert.equal((await watching()).position, 2);
  await page.tap('[data-watch="play"]');
  assert.equal((await watching()).playing || (await watching()).position === 3, true);

  const drawing = await page.$eval(".tree-drawing", (d) => d.getBoundingClientRect().toJSON());
  const over = await page.$$eval(".stage-bar button, .stage-bar select", (all, d) => all
    .filter((e) => e.offsetParent !== null)
    .map((e) => [e.textContent.trim(), e.getBoundingClientRect()])
    .filter(([, b]) => b.bottom > d.top && b.top < d.bottom && b.right > d.left && b.left < d.right)
    .map(([name]) => name), drawing);
  assert.deepEqual(over, [], "no control lies over the drawing");
  const hint = await page.$eval("#tree-hint", (p) => p.innerText);
  assert.match(hint, /tap a dot/);
  assert.doesNotMatch(hint, /wheel|pointer|arrow keys/i);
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
