// What undo types again, on given sessions: the input less the last
// command's bytes as the program reported them, an example left out whole,
// Q after the last command, and inexact once a T or E came before.
//
//   node --test web/tests/undo.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { withoutLast } from "../site/undo.js";

const bytes = (text) => new TextEncoder().encode(text);
const text = (b) => new TextDecoder().decode(b);

// A session typed as `lines`, each command ending where the program said.
function session(typed, commands, extra = {}) {
  return { typed: bytes(typed), commands, groups: [], quit: false, live: true, ...extra };
}

test("the last command's bytes are left out, what follows them kept", () => {
  // "hh" on one line is two commands; I reads its date off the next lines.
  const s = session("hh\ni\n3\n7\n2011\n", [{ letter: "H", end: 1 }, { letter: "H", end: 2 }, { letter: "I", end: 13 }]);
  const plan = withoutLast(s);
  assert.equal(text(plan.bytes), "hh\n");
  assert.deepEqual(plan.letters, ["I"]);
  assert.equal(plan.exact, true);
  const again = withoutLast(session("hh\n", s.commands.slice(0, 2)));
  assert.equal(text(again.bytes), "h\n");
  assert.equal(withoutLast(session("", [])), null, "nothing to undo");
});

test("an example typed at one click is left out whole", () => {
  const example = "c\ni\n1\n1\n2001\ni\n1\n2\n2001\n";
  const typed = `h\n${example}`;
  const commands = [{ letter: "H", end: 1 }, { letter: "C", end: 3 }, { letter: "I", end: 14 }, { letter: "I", end: 25 }];
  const plan = withoutLast(session(typed, commands, { groups: [{ start: 2, end: typed.length }] }));
  assert.equal(text(plan.bytes), "h\n");
  assert.deepEqual(plan.letters, ["C", "I", "I"]);
});

test("after Q, Q is what is left out; before it a T or E makes the replay inexact", () => {
  const typed = "t\n100\nd\nq\n";
  const commands = [{ letter: "T", end: 5 }, { letter: "D", end: 7 }];
  const quit = withoutLast(session(typed, commands, { quit: true, live: false }));
  assert.equal(text(quit.bytes), "t\n100\nd");
  assert.deepEqual(quit.letters, ["Q"]);
  assert.equal(quit.exact, false, "T drew its dates from the clock");
  const d = withoutLast(session("t\n100\nd\n", commands));
  assert.equal(text(d.bytes), "t\n100\n");
  assert.equal(d.exact, false);
  const t = withoutLast(session("t\n100\n", commands.slice(0, 1)));
  assert.equal(t.exact, true, "left without its T, the rest is exact");
});
