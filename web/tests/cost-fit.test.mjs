// The cost panel's forecast of the slow height, on given entries: none from
// one H or from H's the page's own cost explains, and on a chain timed as
// the page times it, the long H's foresee the next within its range.
//
//   node --test web/tests/cost-fit.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { chainEvaluations, fitCost, forecast, pageCost } from "../site/cost-fit.js";

const PAGE_MS = 9.5;
const PER_EVALUATION_MS = 6.5e-7;  // 0.26 s for a chain of 28, as timed on the page

// A slow H on a chain of h, timed as the page times it: the page's own
// cost, under which a short H's work hides, or the work and a millisecond
// more; and a wobble of a few per cent.
const slowH = (h, wobble = 1) => ({ letter: "H", heightRecomputes: true, size: h, evaluations: chainEvaluations(h),
                                    ms: Math.max(PAGE_MS, PER_EVALUATION_MS * chainEvaluations(h) + 1) * wobble });
const insert = (size) => ({ letter: "I", heightRecomputes: true, size, evaluations: 0, ms: PAGE_MS });

test("no forecast from a single H, however long", () => {
  assert.equal(fitCost([insert(1), slowH(1)]), null, "one H on one date");
  assert.equal(fitCost([insert(27), slowH(28)]), null, "one H on a chain of 28");
});

test("no forecast from H's whose time is the page's own", () => {
  const entries = [];
  for (let h = 1; h <= 20; h++) {
    entries.push(insert(h), slowH(h, 1 + (h % 3) / 100));
  }
  assert.equal(pageCost(entries), PAGE_MS);
  assert.equal(fitCost(entries), null, "a chain of up to 20 takes the program under 1 ms");
});

test("on a chain, the long H's foresee a longer one within the range given", () => {
  // A chain built up to 27, an H after each date, each H off by up to 4 %.
  const entries = [];
  for (let h = 1; h <= 27; h++) {
    entries.push(insert(h), slowH(h, 1 + ((h * 7) % 9 - 4) / 100));
  }
  const fit = fitCost(entries);
  assert.ok(fit, "a forecast");
  assert.ok(fit.used >= 2 && fit.used <= 4, `fitted on the few long H's (${fit.used})`);
  for (const h of [28, 32]) {
    const truth = slowH(h).ms;
    const said = forecast(fit, h);
    assert.ok(Math.abs(said.ms / truth - 1) < 0.08, `height ${h}: ${said.ms} ms foreseen, ${truth} ms taken`);
    assert.ok(said.low <= truth && truth <= said.high, `height ${h}: ${truth} ms within ${said.low}–${said.high}`);
    assert.ok(said.high / said.low < 1.6, `a range that says something (${said.low}–${said.high})`);
  }
});

test("without the page's cost seen, only H's of a fifth of a second count", () => {
  const entries = [slowH(20), slowH(27), slowH(28), slowH(29), slowH(30)];
  const fit = fitCost(entries);
  assert.equal(fit.used, 3, "28, 29 and 30");
  assert.ok(Math.abs(forecast(fit, 32).ms / slowH(32).ms - 1) < 0.1);
});
