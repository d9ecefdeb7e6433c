// The tree and the experiment as the page draws them, held to the programs'
// own runs: every edge joins a date to its parent, the law is scaled to as
// many trees as the bars count, the slow height's colours span the ramp
// after H typed either way, a chain of thousands is visible, zooming gives
// way to Fit by mouse, and the experiment's figures say what they summarise.
//
//   node drawing.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { ascending, closeSite, commandLine, expectedTree, insertLines, openPage, openSite, postedTree } from "./harness.mjs";

const { siteDir } = commandLine();

let server;
let browser;
let lab;
let page;

// With less motion asked for, what a command did step by step is shown at
// its end at once: these tests read the drawing as it then stays.
before(async () => {
  ({ server, browser, lab, page } = await openSite(siteDir, { reducedMotion: "reduce" }));
});

after(() => closeSite({ server, browser }));

// 40 distinct dates of 2001 in a scrambled but fixed order: a bushy tree.
const scrambled = Array.from({ length: 40 }, (_, k) => (k * 17 + 5) % 40)
  .map((k) => [1 + (k % 12), 1 + Math.floor(k / 12), 2001]);

async function drawTree(program, script) {
  await lab.fresh(program);
  await lab.send(script);
  await lab.idle(60000);
}

// The edges of the SVG as "parent > child" by date, read off its path: each
// segment "M x y L x y" runs from the parent's centre to the child's.
const drawnEdges = () => page.evaluate(() => {
  const at = new Map([...document.querySelectorAll("svg.tree-svg circle.node")]
    .map((c) => [`${c.getAttribute("cx")} ${c.getAttribute("cy")}`, c.dataset.date]));
  const d = document.querySelector("svg.tree-svg path.edge:not(.on-path)").getAttribute("d");
  return [...d.matchAll(/M([-\d.]+) ([-\d.]+)L([-\d.]+) ([-\d.]+)/g)]
    .map(([, x0, y0, x1, y1]) => `${at.get(`${x0} ${y0}`)} > ${at.get(`${x1} ${y1}`)}`).sort();
});

const announced = () => page.textContent(".tree-announce");

// What the program posts, read by name, is the tree the insertions build.
function expectPosted(s, expected) {
  const date = (i) => (i < 0 ? null : s.dates[i]);
  assert.equal(s.size, expected.nodes.length);
  assert.equal(s.height, expected.height);
  assert.deepEqual(s.dates, expected.nodes.map((n) => n.date));
  assert.deepEqual(s.depths, expected.nodes.map((n) => n.depth));
  assert.deepEqual([...s.onPath].map(Boolean), expected.nodes.map((n) => n.onPath));
  for (const [field, link] of [["parents", "parent"], ["lefts", "left"], ["rights", "right"]]) {
    assert.deepEqual(s[field].map(date), expected.nodes.map((n) => n[link]), field);
  }
  assert.equal(date(s.root), expected.nodes.find((n) => !n.parent).date);
  assert.deepEqual(s.path.map((i) => s.depths[i]), Array.from({ length: s.height }, (_, k) => k + 1));
}

test("every edge joins a date to its parent, and the keys walk the same links", { timeout: 60000 }, async () => {
  await drawTree("fast", insertLines(scrambled));
  const expected = expectedTree(scrambled);
  const posted = await postedTree(page);
  expectPosted(posted, expected);
  assert.deepEqual(posted.command, { typed: "i", letter: "I", measuresHeight: false, did: "", dates: 40 });
  assert.equal(posted.program, "fast");
  assert.equal(posted.heightRecomputes, false);
  const links = expected.nodes.filter((n) => n.parent).map((n) => `${n.parent} > ${n.date}`).sort();
  assert.deepEqual(await drawnEdges(), links);

  const byDate = new Map(expected.nodes.map((n, i) => [n.date, { ...n, rank: i }]));
  const root = expected.nodes.find((n) => !n.parent);
  const leftChild = expected.nodes.find((n) => n.parent === root.date && byDate.get(n.date).rank < byDate.get(root.date).rank);
  await page.focus(".tree-drawing");
  for (const [key, date] of [["Home", root.date], ["ArrowDown", leftChild.date], ["ArrowUp", root.date],
                             ["ArrowRight", expected.nodes[byDate.get(root.date).rank + 1].date]]) {
    await page.keyboard.press(key);
    assert.match(await announced(), new RegExp(`^${date.replace(/\//g, "\\/")},`), key);
  }
});

// Each height with a bar and a point of the law: the bar's count and pixel
// height, the law's probability and the pixel height of its point.
const lawBesideBars = () => page.evaluate(() => {
  const chart = document.querySelector("svg.histogram");
  const base = Number(chart.querySelector("line.axis").getAttribute("y1"));
  const law = new Map([...chart.querySelectorAll("circle.law")].map((c) =>
    [c.dataset.height, { p: Number(c.dataset.probability), lawUp: base - Number(c.getAttribute("cy")) }]));
  return [...chart.querySelectorAll("rect.bar")].filter((r) => law.has(r.dataset.height)).map((r) => ({
    count: Number(r.dataset.count), barUp: Number(r.getAttribute("height")), ...law.get(r.dataset.height),
  }));
});

const figuresInView = () => page.evaluate(() => {
  const box = document.querySelector(".experiment .figures").getBoundingClientRect();
  return box.top >= 0 && box.bottom <= window.innerHeight;
});

test("E: the law scaled to the trees counted, and figures that say what they summarise", { timeout: 120000 }, async (t) => {
  const cases = [
    // program, the figure to compare with the program's summary, the summary's line, the figures' headings
    ["fast", "#measured-mean", /Height = \d+\n([\d.]+)\n/, /All 200 trees, as the program's summary/],
    ["slow", "#program-mean", /Average Height: ([\d.]+)\n/, /All 200 trees.*The program's summary: the first 20 trees/s],
  ];
  for (const [program, figure, printed, headings] of cases) {
    await t.test(program, async () => {
      await lab.fresh(program);
      await page.evaluate(() => window.scrollTo(0, 0));
      await lab.send("e\n100\n");
      await lab.idle();
      await page.waitForSelector('svg.histogram[data-law="drawn"]', { timeout: 30000 });
      const points = await lawBesideBars();
      assert.ok(points.length >= 3, "the law is drawn beside the bars");
      assert.equal((await page.$$eval("rect.bar", (rs) => rs.reduce((sum, r) => sum + Number(r.dataset.count), 0))), 200);
      // A bar of count c and the law's point stand as c : 200 p.
      for (const { count, barUp, p, lawUp } of points) {
        assert.ok(Math.abs(lawUp / barUp - (200 * p) / count) < 1e-3 * (200 * p) / count,
                  `law ${lawUp.toFixed(2)} px for 200 × ${p.toFixed(4)}, bar ${barUp.toFixed(2)} px for ${count}`);
      }
      const summary = (await lab.transcript()).toString("latin1").match(printed)[1];
      assert.equal(Number((await page.textContent(figure)).split(" ")[0]), Number(summary));
      assert.match(await page.textContent(".experiment .figures"), headings);
      assert.ok(await figuresInView(), "the figures come into view");
    });
  }
});

// The first and last colour of the legend's ramp, as "rgb(r, g, b)".
const rampEnds = () => page.$eval("#tree-legend .ramp", (ramp) => {
  const stops = getComputedStyle(ramp).backgroundImage.match(/rgb\([^)]*\)/g);
  return [stops[0], stops[stops.length - 1]];
});

// The computed fill of the root and of the deepest node.
const rootAndDeepest = () => page.$$eval("svg.tree-svg circle.node", (nodes) => {
  const byDepth = nodes.sort((a, b) => a.dataset.depth - b.dataset.depth);
  return [byDepth[0], byDepth[byDepth.length - 1]].map((c) => getComputedStyle(c).fill);
});

test("the slow height's colours after H typed either way", { timeout: 60000 }, async (t) => {
  const k = 11;  // a chain of k below the root
  for (const letter of ["h", "H"]) {
    await t.test(letter, async () => {
      await drawTree("slow", insertLines(ascending(k + 1)) + `${letter}\n`);
      const posted = await postedTree(page);
      assert.deepEqual(posted.command, { typed: letter, letter: "H", measuresHeight: true,
                                         did: "the height of {dates}", dates: k + 1 });
      assert.deepEqual([posted.program, posted.heightRecomputes, posted.evaluations, posted.mostDoublings],
                       ["slow", true, 3 * 2 ** k - 1, k - 1]);
      assert.equal(await page.textContent("#evaluations"), (3 * 2 ** k - 1).toLocaleString("en-US"));
      assert.ok(await page.isVisible("#tree-legend"), "the scale is shown");
      assert.deepEqual(await rootAndDeepest(), await rampEnds(), "the root and the deepest node at the ramp's ends");
      assert.match(await page.textContent(".tree-key"), /coloured by how often the slow height evaluates it/);
      assert.equal(await page.$(".tree-key .dot.on-path"), null, "no dot claims the height's path");

      await lab.send("d\n");
      await lab.idle();
      assert.ok(await page.isVisible("#tree-legend"), "a D leaves the tree, and its colours, as they are");
      await lab.send("i\n1\n1\n1999\n");
      await lab.idle();
      assert.ok(!(await page.isVisible("#tree-legend")), "a new date: the measured tree is gone");
      assert.match(await page.textContent(".tree-key"), /placed by its rank and its depth/);
    });
  }
});

test("a chain of 2,000 dates is a visible band", { timeout: 120000 }, async () => {
  await drawTree("fast", insertLines(ascending(2000)));
  const drawn = await page.$$eval("svg.tree-svg circle.node", (nodes) => nodes.map((c) => ({
    r: Number(c.getAttribute("r")), ring: parseFloat(getComputedStyle(c).strokeWidth) || 0,
  })));
  assert.equal(drawn.length, 2000);
  for (const { r, ring } of [drawn[0], drawn[999], drawn[1999]]) {
    assert.ok(r >= 2, `radius ${r} px`);
    assert.ok(ring <= r / 4, `a ring of ${ring} px on a dot of ${r} px`);
  }
});

// Where the first node is drawn, and the zoom the stage reports.
const firstNode = () => page.$eval("svg.tree-svg circle.node", (c) =>
  [c.getAttribute("cx"), c.getAttribute("cy"), c.closest(".tree-stage").dataset.zoom]);

// Every label's box lies within the stage.
const labelsInside = () => page.$$eval("svg.tree-svg .labels text", (texts) => texts.every((t) => {
  const box = t.getBBox();
  const { width, height } = t.ownerSVGElement.viewBox.baseVal;
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}));

async function drawn() {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 200))));
}

test("zoomed in any way, the labels stay on the stage and Fit by a mouse click fits again", { timeout: 60000 }, async (t) => {
  await drawTree("fast", insertLines(scrambled));
  await drawn();
  const fitted = await firstNode();
  assert.equal(fitted[2], "1.000");
  // The mouse reaches only what is on screen, where it is now (a click on
  // Fit may have scrolled the page).
  const inside = () => page.$eval(".tree-drawing", (d) => {
    d.scrollIntoView({ block: "nearest" });
    const box = d.getBoundingClientRect();
    return { x: box.left + box.width * 0.2, y: box.top + box.height * 0.5 };
  });
  const zooms = [
    ["the wheel", async () => {
      const centre = await inside();
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.wheel(0, -900);
    }],
    ["the + button", () => page.click('[data-view="zoom-in"]')],
    ["the + key", async () => { await page.focus(".tree-drawing"); await page.keyboard.press("+"); await page.keyboard.press("+"); }],
    ["a drag", async () => {
      const centre = await inside();
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x + 120, centre.y + 40, { steps: 4 });
      await page.mouse.up();
    }],
  ];
  for (const [way, zoom] of zooms) {
    await t.test(way, async () => {
      await zoom();
      await drawn();
      assert.notDeepEqual(await firstNode(), fitted, "the view moved");
      assert.ok(await labelsInside(), "no label runs off the stage");
      await page.click("#fit");
      await drawn();
      assert.deepEqual(await firstNode(), fitted);
    });
  }
});

test("touch: two fingers zoom, one pans, and a swipe beside the drawing scrolls the page", { timeout: 60000 }, async () => {
  const phone = await openPage(browser, server.url, { viewport: { width: 420, height: 800 }, hasTouch: true, isMobile: true });
  try {
    await phone.fresh("fast");
    await phone.send(insertLines(scrambled));
    await phone.idle();
    const p = phone.page;
    await p.$eval(".tree-stage", (stage) => stage.scrollIntoView({ block: "start" }));
    const cdp = await p.context().newCDPSession(p);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
    });
    // Fingers from `from`, each step moved by the function of the step.
    const gesture = async (from, step) => {
      await touch("touchStart", from);
      for (let k = 1; k <= 8; k++) {
        await touch("touchMove", from.map(([x, y], finger) => step(x, y, k, finger)));
        await p.waitForTimeout(16);
      }
      await touch("touchEnd", []);
      await p.waitForTimeout(300);
    };
    const state = () => p.evaluate(() => ({
      zoom: Number(document.querySelector(".tree-stage").dataset.zoom),
      cy: document.querySelector("circle.node").getAttribute("cy"),
      scrolled: window.scrollY,
    }));
    const box = await p.$eval(".tree-drawing", (d) => d.getBoundingClientRect().toJSON());
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];

    const before = await state();
    await gesture([[x, y + 40]], (x0, y0, k) => [x0, y0 - 12 * k]);
    const panned = await state();
    assert.notEqual(panned.cy, before.cy, "one finger pans the tree");
    assert.equal(panned.scrolled, before.scrolled, "and leaves the page where it is");
    await gesture([[x - 20, y], [x + 20, y]], (x0, y0, k, finger) => [x0 + (finger ? 12 : -12) * k, y0]);
    assert.ok((await state()).zoom > 2, "two fingers apart zoom in");
    const hint = await p.$eval("#tree-hint", (h) => h.getBoundingClientRect().toJSON());
    await gesture([[hint.left + 30, hint.top + 8]], (x0, y0, k) => [x0, y0 - 25 * k]);
    assert.ok((await state()).scrolled > panned.scrolled, "a swipe beside the drawing scrolls the page");
    assert.deepEqual(phone.errors, []);
  } finally {
    await phone.page.context().close();
  }
});

test("axe-core finds nothing serious in the drawings, a node focused", { timeout: 60000 }, async () => {
  await drawTree("slow", insertLines(scrambled.slice(0, 12)) + "h\ne\n50\n");
  await page.waitForSelector('svg.histogram[data-law="drawn"]', { timeout: 30000 });
  await page.focus(".tree-drawing");
  await page.keyboard.press("ArrowRight");
  const found = await lab.seriousViolations(["#tree-panel", "#experiment-panel"]);
  assert.deepEqual(found, []);
});

test("no errors on the page", () => {
  assert.deepEqual(lab.errors, []);
});
