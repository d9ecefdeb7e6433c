// The tree as the program posts it after each command: one value (see
// web/program/WebConsole.cpp) with each node, in key order, its parent, its
// depth, its date as D lists it, whether it lies on the path that gives the
// height and how often the slow height evaluates it. What is read off it is
// read here, once.

// Node i's date as D lists it ("m/d/yyyy").
export function dateOf(s, i) {
  return s.dates.slice(s.dateStarts[i], s.dateStarts[i + 1] - 1);
}

// Whether a and b hold the same dates in the same shape.
export function sameTree(a, b) {
  if (a.size !== b.size || a.dates !== b.dates) {
    return false;
  }
  for (let i = 0; i < a.size; i++) {
    if (a.parents[i] !== b.parents[i]) {
      return false;
    }
  }
  return true;
}

// Whether the command that left it measured the height: H, typed either way.
export function measuresHeight(s) {
  return s.command === "h" || s.command === "H";
}

// The most doublings of any node: the slow height evaluates that node 2^most times.
export function mostDoublings(s) {
  let most = 0;
  for (let i = 0; i < s.size; i++) {
    most = Math.max(most, s.doublings[i]);
  }
  return most;
}

// What a drawing walks besides the snapshot: each node's children, its
// nearest neighbours on its row, and the path that gives the height from
// the root down.
export function shapeOf(s) {
  const n = s.size;
  const left = new Int32Array(n).fill(-1);
  const right = new Int32Array(n).fill(-1);
  let root = -1;
  for (let i = 0; i < n; i++) {
    const p = s.parents[i];
    if (p < 0) {
      root = i;
    } else if (i < p) {
      left[p] = i;
    } else {
      right[p] = i;
    }
  }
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
  const path = [];
  for (let i = root; i >= 0; i = s.onPath[left[i]] ? left[i] : right[i]) {
    path.push(i);
  }
  return { root, left, right, previousOnRow, nextOnRow, path, mostDoublings: mostDoublings(s) };
}
