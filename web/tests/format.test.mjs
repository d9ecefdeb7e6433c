// How the page writes numbers and durations: one way, at every scale.
//
//   node --test web/tests/format.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { datesText, durationText, grouped } from "../site/format.js";

test("counts are grouped by thousands, and a date is one", () => {
  assert.equal(grouped(1234567), "1,234,567");
  assert.equal(datesText(1), "1 date");
  assert.equal(datesText(1000), "1,000 dates");
});

test("durations keep three figures up to a minute, then minutes and whole seconds", () => {
  const cases = [
    [0.0512, "0.051 ms"],
    [12.34, "12.3 ms"],
    [999.4, "999 ms"],
    [1234, "1.23 s"],
    [59_940, "59.9 s"],
    [125_000, "2 min 5 s"],
    [119_600, "2 min 0 s"],
    [3_600_000, "60 min 0 s"],
  ];
  for (const [ms, text] of cases) {
    assert.equal(durationText(ms), text, `${ms} ms`);
  }
});
