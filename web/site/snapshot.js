// The tree as the program posts it after each command: one object with
// named fields, each stated in web/program/PostedValue.cpp (and described
// in TreeSnapshot.h and CommandReport.h), which the page reads by name.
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
