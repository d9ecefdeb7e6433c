// The page's exact law of the height against known values.
//
//   node --test web/tests/law.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { heightLaw } from "../site/law.js";

const close = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${what}: ${actual}, expected ${expected}`);

test("small trees, counted by hand", () => {
  // n = 3: of the 6 orders, the 2 that start with the middle key give height 2.
  const cases = [
    [0, [1], 0],
    [1, [0, 1], 1],
    [2, [0, 0, 1], 2],
    [3, [0, 0, 1 / 3, 2 / 3], 8 / 3],
  ];
  for (const [n, law, mean] of cases) {
    const got = heightLaw(n);
    assert.equal(got.probabilities.length, law.length, `n = ${n}: heights 0..${law.length - 1}`);
    law.forEach((p, h) => close(got.probabilities[h], p, `P(H_${n} = ${h})`));
    close(got.mean, mean, `E[H_${n}]`);
  }
});

test("means and deviations", () => {
  const cases = [
    { n: 10, mean: 6397 / 1134 },
    { n: 10, mean: 5.641093474426808 },
    { n: 100, mean: 13.285846442754756, sd: 1.5881151298019224 },
    { n: 1000, mean: 22.039506017823965, sd: 1.9147450449933435 },
  ];
  for (const { n, mean, sd } of cases) {
    const got = heightLaw(n);
    close(got.mean, mean, `E[H_${n}]`);
    if (sd !== undefined) {
      close(got.sd, sd, `sd[H_${n}]`);
    }
  }
});

test("a law sums to one, and nothing below the least possible height", () => {
  for (const n of [7, 64, 500]) {
    const { probabilities } = heightLaw(n);
    close(probabilities.reduce((a, b) => a + b, 0), 1, `sum of P(H_${n} = h)`);
    const least = Math.ceil(Math.log2(n + 1));
    for (let h = 0; h < least; h++) {
      assert.equal(probabilities[h], 0, `P(H_${n} = ${h})`);
    }
  }
});

test("bad sizes are refused", () => {
  for (const n of [-1, 2.5, NaN]) {
    assert.throws(() => heightLaw(n), RangeError);
  }
});
