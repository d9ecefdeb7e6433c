// How the page writes numbers and durations: one way, at every scale, a
// duration's figure never parted from its unit.
//
//   node --test web/tests/format.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { countText, counted, datesText, durationText, grouped, timesText } from "../site/format.js";

// The page's no-break spaces written as plain ones, to compare.
const plain = (text) => text.replace(/\u00a0/g, " ");

test("counts are grouped by thousands, and a date is one", () => {
  assert.equal(grouped(1234567), "1,234,567");
  assert.equal(datesText(1), "1 date");
  assert.equal(datesText(1000), "1,000 dates");
  assert.equal(counted(1, "H", "H's"), "1 H");
  assert.equal(counted(3, "H", "H's"), "3 H's");
});

test("a count past what a double holds exactly is said about, in powers of ten", () => {
  assert.equal(countText(2 ** 53 - 1), "9,007,199,254,740,991");
  assert.equal(countText(1.2345e18), "about 1.235 × 10^18");
  assert.deepEqual([0, 1, 3, 60].map(timesText), ["once", "twice", "8 times", "2^60 times"]);
});

test("durations keep three figures up to a minute, then two units, up to years", () => {
  const cases = [
    [0.0512, "0.051 ms"],
    [12.34, "12.3 ms"],
    [999.4, "999 ms"],
    [1234, "1.23 s"],
    [59_940, "59.9 s"],
    [59_960, "1 min 0 s"],
    [125_000, "2 min 5 s"],
    [119_600, "2 min 0 s"],
    [3_599_600, "1 h 0 min"],
    [3_600_000, "1 h 0 min"],
    [12_526 * 60_000 + 59_000, "8 days 17 h"],
    [25 * 3_600_000, "1 day 1 h"],
    [86_400_000 * 400, "1.1 years"],
    [86_400_000 * 365 * 12_345, "12,300 years"],
  ];
  for (const [ms, text] of cases) {
    assert.equal(plain(durationText(ms)), text, `${ms} ms`);
  }
});

test("a duration's figure and its unit are joined by a no-break space", () => {
  for (const ms of [0.5, 12.4, 1500, 125_000, 7_200_000, 90_000_000, 1e12]) {
    const text = durationText(ms);
    assert.doesNotMatch(text, /\d [a-z]/, text);
    assert.match(text, /\d\u00a0[a-z]/, text);
  }
});
