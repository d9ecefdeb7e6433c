// The terminal's output queue: its byte count follows what it holds, and a
// trim drops only the oldest output, keeps the newest and says how much went.
//
//   node --test web/tests/queue.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { OutputQueue } from "../site/output-queue.js";

const LIMIT = 4000;
const KEPT = 500;
const note = (dropped) => `[${dropped} left out]`;
const chunk = (k, length = 100) => `${k}:`.padEnd(length, ".");

function drain(queue) {
  const out = [];
  while (queue.length > 0) {
    out.push(queue.shift());
  }
  return out;
}

test("the count falls as the terminal takes: output that never waits past the limit is never trimmed", () => {
  const queue = new OutputQueue(LIMIT, KEPT, note);
  // Ten times the limit in all, never more than a tenth of it waiting at once.
  for (let round = 0; round < 100; round++) {
    for (let k = 0; k < 4; k++) {
      queue.push(chunk(k));
    }
    assert.equal(queue.bytes, 400);
    assert.deepEqual(drain(queue), [0, 1, 2, 3].map((k) => chunk(k)), `round ${round}`);
    assert.equal(queue.bytes, 0);
  }
});

test("a trim drops the oldest, keeps the newest chunk and says exactly how much went", () => {
  for (const [count, last] of [[41, 100], [80, 100], [5, 3900]]) {
    const queue = new OutputQueue(LIMIT, KEPT, note);
    const pushed = [];
    for (let k = 0; k < count; k++) {
      pushed.push(chunk(k, k === count - 1 ? last : 100));
      queue.push(pushed[k]);
    }
    const items = drain(queue);
    assert.equal(queue.bytes, 0);
    const [first, ...kept] = items;
    const dropped = Number(first.match(/^\[(\d+) left out\]$/)?.[1]);
    assert.deepEqual(kept, pushed.slice(pushed.length - kept.length), `${count}: the newest are kept, in order`);
    assert.equal(kept.at(-1), pushed.at(-1), `${count}: the newest chunk is there`);
    const keptBytes = kept.reduce((sum, c) => sum + c.length, 0);
    assert.equal(dropped + keptBytes, pushed.reduce((sum, c) => sum + c.length, 0), `${count}: the note's count`);
    assert.ok(keptBytes <= Math.max(LIMIT, last), `${count}: ${keptBytes} bytes kept`);
  }
});
