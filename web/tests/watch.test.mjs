// What a command did, step by step on the drawing, held to the tree this
// test builds itself: the dates I, R and S compare, in order, for a date
// found and one missing, a new leaf, and a removal of a date with two
// children, whose predecessor takes its place; the slow height's
// evaluations on a chain, 3 · 2^(h-1) - 1 in all and 2^(d-2) at depth d,
// beside the fast height's one visit a date; the steps by keyboard; none
// on a large tree, its end at once where less motion is asked for, and
// axe-core while it plays.
//
//   node watch.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { closeSite, commandLine, insertLines, openPage, openSite } from "./harness.mjs";

const { siteDir } = commandLine();
let site;
let lab;
let page;

before(async () => {
  site = await openSite(siteDir);
  ({ lab, page } = site);
});

after(() => closeSite(site));

// ---- The test's own tree ----------------------------------------------------------

const key = ([m, d, y]) => y * 10000 + m * 100 + d;
const text = (date) => date.join("/");

// The tree the dates build, inserted one by one as the program does.
function insert(root, date) {
  const node = { date, left: null, right: null };
  if (!root) {
    return node;
  }
  for (let at = root; ;) {
    const side = key(date) < key(at.date) ? "left" : "right";
    if (!at[side]) {
      at[side] = node;
      return root;
    }
    at = at[side];
  }
}

const build = (dates) => dates.reduce(insert, null);

// From a node with two children: left once, then right to the end.
function toPredecessor(node) {
  const walk = [];
  for (let at = node.left; at; at = at.right) {
    walk.push(text(at.date));
  }
  return walk;
}

// The dates compared on the way to `date`, with the words for each, and
// the node found (or null).
function descend(root, date) {
  const compared = [];
  let at = root;
  while (at && key(at.date) !== key(date)) {
    compared.push({ date: text(at.date), words: `${key(date) < key(at.date) ? "left" : "right"} of ${text(at.date)}` });
    at = key(date) < key(at.date) ? at.left : at.right;
  }
  if (at) {
    compared.push({ date: text(at.date), words: "found" });
  }
  return { compared, found: at };
}

// ---- Reading the page ---------------------------------------------------------------

// The date at the step shown, or null where the step is at no date.
const current = () => page.evaluate(() => document.querySelector("svg.tree-svg circle.watch-current")?.dataset.date ?? null);
const watching = () => page.evaluate(() => window.lab.watching());
const said = () => page.textContent("#watch-said");

async function typed(line) {
  await page.click("#terminal");
  await page.keyboard.type(line);
  await page.keyboard.press("Enter");
  await lab.idle();
}

// Every step of the watch by keyboard, from its start: the date each is at.
async function stepByKeys() {
  await page.focus('[data-watch="forward"]');
  await page.keyboard.press("Home");
  assert.equal((await watching()).position, 0);
  const dates = [];
  for (let k = 1; k <= (await watching()).steps; k++) {
    await page.keyboard.press("ArrowRight");
    dates.push(await current());
  }
  await page.keyboard.press("ArrowRight");
  const end = await watching();
  assert.equal(end.position, end.steps, "no step past the last");
  assert.equal(end.playing, false, "keys pause the play");
  return dates;
}

const DATES = [[3, 7, 2011], [1, 2, 2009], [5, 5, 2015], [12, 1, 2010], [7, 4, 2013], [2, 2, 2016], [4, 4, 2014],
               [6, 6, 2012]];

test("I, S and R: the dates the program compared, in order, and what came of it", { timeout: 90000 }, async (t) => {
  await lab.fresh("fast");
  await lab.send(insertLines(DATES));
  await lab.idle();
  const tree = build(DATES);
  // [line typed, letter, date]; the steps after the comparisons follow from the test's tree.
  const cases = [
    ["s 4 4 2014", "S", [4, 4, 2014]],
    ["s 1 1 2012", "S", [1, 1, 2012]],
    ["i 8 8 2013", "I", [8, 8, 2013]],
    ["i 12 1 2010", "I", [12, 1, 2010]],
    ["r 5 5 2015", "R", [5, 5, 2015]],
    ["r 9 9 1999", "R", [9, 9, 1999]],
  ];
  let predecessor = null;
  for (const [line, letter, date] of cases) {
    await t.test(line, async () => {
      const { compared, found } = descend(tree, date);
      const words = compared.map((c) => c.words);
      const then = [];
      const thenWords = [];
      if (letter === "I" && found) {
        words[words.length - 1] = "found: already in the tree";
      } else if (letter === "I") {
        insert(tree, date);
        then.push(text(date));
        thenWords.push("inserted as a new leaf");
      } else if (!found) {
        then.push(null);
        thenWords.push(letter === "R" ? "not in the tree: nothing to remove" : "not in the tree");
      } else if (letter === "R") {
        // The test's tree has two children here: the walk to the predecessor, then its date in their place.
        assert.ok(found.left && found.right);
        const walk = toPredecessor(found);
        predecessor = walk[walk.length - 1];
        then.push(...walk, predecessor);
        thenWords.push(...walk.map((d, k) => `${k ? "right" : "left"} to ${d}${k === walk.length - 1 ? ", the in-order predecessor" : ""}`),
                       `${predecessor} takes the place of ${text(date)}; its own node is unlinked`);
      }
      await typed(line);
      assert.equal(await said(), `${letter} ${text(date)}: ${[...words, ...thenWords].join(", ")}.`);
      assert.deepEqual(await stepByKeys(), [...compared.map((c) => c.date), ...then]);
    });
  }
  // The removal left the predecessor's date where 5/5/2015 was, the root's
  // right child: the tree the program posts holds it there.
  const s = await page.evaluate(() => {
    const p = window.lab.tree();
    return { root: p.dates[p.root], right: p.dates[p.rights[p.root]], dates: [...p.dates] };
  });
  assert.deepEqual([s.root, s.right], ["3/7/2011", predecessor]);
  assert.ok(!s.dates.includes("5/5/2015"));
});

// A chain of 12 dates: each below the root is on its parent's taller side.
const CHAIN = Array.from({ length: 12 }, (_, k) => [1, 1 + k, 2001]);

// The count over each date, by date, as the drawing labels them.
const counts = () => page.evaluate(() => {
  const svg = document.querySelector("svg.tree-svg");
  const at = new Map([...svg.querySelectorAll("circle.node")].map((c) => [c.dataset.date, c]));
  const labels = [...svg.querySelectorAll(".watch-labels text")];
  // Each label stands just above its node, beside it.
  return Object.fromEntries([...at].map(([date, c]) => {
    const x = Number(c.getAttribute("cx"));
    const y = Number(c.getAttribute("cy"));
    const label = labels.find((l) => Math.abs(Number(l.getAttribute("y")) - y) < 20 &&
      Math.abs(Number(l.getAttribute("x")) - x) < 20);
    return [date, label ? label.textContent : null];
  }));
});

test("the slow height on a chain: each date down doubles the work, the fast height one visit a date",
     { timeout: 60000 }, async () => {
  await lab.fresh("slow");
  await lab.send(insertLines(CHAIN));
  await lab.idle();
  await typed("h");
  const h = CHAIN.length;
  const all = 3 * 2 ** (h - 1) - 1;
  assert.equal((await watching()).steps, all);
  assert.match(await said(), new RegExp(`^The slow height on 12 dates: ${all.toLocaleString("en-US")} evaluations`));
  await page.focus('[data-watch="forward"]');
  await page.keyboard.press("Home");
  assert.equal((await counts())["1/2/2001"], null, "nothing evaluated before the first step");
  // Its first step evaluates the root's right side, the date at depth 2.
  await page.keyboard.press("ArrowRight");
  assert.equal(await current(), "1/2/2001");
  assert.equal((await counts())["1/2/2001"], "×1");
  assert.match(await page.textContent("#watch-caption"),
               /^The slow height: 1 of 6,143 evaluations; 1\/2\/2001, 1 so far \(the fast height: 12 visits\)$/);
  await page.keyboard.press("End");
  assert.match(await page.textContent("#watch-caption"), /^The slow height: 6,143 of 6,143 evaluations/);
  const end = await counts();
  for (let d = 2; d <= h; d++) {
    assert.equal(end[`1/${d}/2001`], `×${(2 ** (d - 2)).toLocaleString("en-US")}`, `depth ${d}`);
  }
  assert.equal(end["1/1/2001"], "×1", "the root, visited once by the height's first call");
  await page.keyboard.press("ArrowLeft");
  assert.match(await page.textContent("#watch-caption"), /^The slow height: 6,142 of 6,143/, "a step back");

  // The fast program: one visit a date, root first.
  await lab.fresh("fast");
  await lab.send(insertLines(CHAIN));
  await lab.idle();
  await typed("h");
  assert.match(await said(), /^The fast height visits each of the 12 dates once, level by level: 12 visits, height 12; the slow height would make 6,143 evaluations\.$/);
  assert.deepEqual(await stepByKeys(), CHAIN.map(text));
});

test("the controls: speed, play, pause; nothing holds up the next command; axe-core while it plays",
     { timeout: 60000 }, async () => {
  await lab.fresh("slow");
  await lab.send(insertLines(CHAIN));
  await lab.idle();
  // The speed chosen stays for the next slow height: one step a second.
  await typed("h");
  await page.selectOption('[data-watch="speed"]', "1");
  await typed("h");
  assert.equal(await page.inputValue('[data-watch="speed"]'), "1");
  assert.equal((await watching()).playing, true, "a watch plays by itself");
  assert.deepEqual(await lab.seriousViolations(), []);
  await page.click('[data-watch="play"]');
  assert.equal((await watching()).playing, false);
  assert.equal(await page.textContent('[data-watch="play"] .word'), "Play");
  await page.click('[data-watch="play"]');
  assert.equal((await watching()).playing, true);
  // While it plays, the program takes the next command at once.
  await lab.send("d\n");
  await lab.idle();
  assert.equal(await watching(), null, "D did nothing step by step: the watch is gone");
  assert.match(await page.textContent(".answer-text"), /^\[DISPLAY the list\]/);
  assert.equal(await page.isVisible("#watch"), false);
});

test("none on a large tree; where less motion is asked for, the last step at once", { timeout: 120000 }, async () => {
  await lab.fresh("fast");
  await lab.send("t\n100000\ns\n1\n1\n2000\n");
  await lab.idle(100000);
  assert.equal(await watching(), null, "a tree of about 98,700 dates is not played");
  const still = await openPage(site.browser, site.server.url, { reducedMotion: "reduce" });
  try {
    await still.idle();
    await still.send(insertLines(DATES) + "s\n4\n4\n2014\n");
    await still.idle();
    const w = await still.page.evaluate(() => window.lab.watching());
    assert.deepEqual([w.position, w.playing], [w.steps, false]);
    assert.equal(await still.page.evaluate(() => document.querySelector("circle.watch-current").dataset.date), "4/4/2014");
  } finally {
    await still.page.context().close();
  }
});

test("no errors on the page", () => {
  assert.deepEqual(lab.errors, []);
});
