// The tree as the program posts it after each command: one object with
// named fields, built in web/program/PostedValue.cpp, where each field is
// stated. What the page reads of it:
//   program, heightRecomputes   the program's name; whether its height
//                               evaluates nodes again and again (the slow one)
//   command {typed, letter, measuresHeight, did, dates}   the command that
//                               left the tree, and what it did to how many
//                               dates ("{dates} in and out")
//   size, height, evaluations, mostDoublings, root, path (root first)
//   and for each node in key order: dates (as D lists them), parents,
//   lefts, rights (-1 for none), depths, onPath, doublings
// What is derived from it is derived here, once.
import { datesText } from "./format.js";

// Whether a and b hold the same dates in the same shape.
export function sameTree(a, b) {
  if (a.size !== b.size) {
    return false;
  }
  for (let i = 0; i < a.size; i++) {
    if (a.parents[i] !== b.parents[i] || a.dates[i] !== b.dates[i]) {
      return false;
    }
  }
  return true;
}

// "T: 100,000 dates in and out", or the letter alone: what the command did.
export function commandText({ letter, did, dates }) {
  return did ? `${letter}: ${did.replace("{dates}", datesText(dates))}` : letter;
}

// Each node's nearest neighbours on its row (-1 for none), for a drawing's labels.
export function rowsOf(s) {
  const n = s.size;
  const previousOnRow = new Int32Array(n);
  const nextOnRow = new Int32Array(n).fill(-1);
  const lastOnRow = new Int32Array(s.height + 2).fill(-1);
  for (let i = 0; i < n; i++) {
    const d = s.depths[i];
    previousOnRow[i] = lastOnRow[d];
    if (lastOnRow[d] >= 0) {
      nextOnRow[lastOnRow[d]] = i;
    }
    lastOnRow[d] = i;
  }
  return { previousOnRow, nextOnRow };
}
