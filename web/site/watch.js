// What a command did, step by step, as the program posts it (PostedValue.cpp):
// the dates I, R and S compared on their way down, and each height's visits
// or evaluations. A watch says, for each step k (0: nothing yet), which tree
// to draw, what to mark on it (marks, as tree-svg.js draws them) and what
// the step says; and the whole in a sentence for a screen reader
// ("3/7/2011: right of 1/1/2011, left of 7/4/2012, found"). It derives
// nothing of the program's: every step is one the program posted.
import { counted, datesText, grouped, timesText } from "./format.js";
import { Palette } from "./tree-colours.js";
import { SVG_LIMIT } from "./tree-svg.js";

// The largest tree whose steps the program posts (the drawings of SVG_LIMIT
// nodes or fewer can mark them), and the most evaluations of a slow height
// it posts one by one: a chain of 15 dates, or a random tree of a few hundred.
export const WATCHED = { nodes: SVG_LIMIT, evaluations: 1 << 16 };

// The drawing's labels of counts are written where the tree is this small.
const COUNT_LABELS_UP_TO = 40;

const marks = () => ({ classes: new Map(), fills: null, hidden: new Set(), walk: [], labels: null });

const turnText = (turn, date) => (turn < 0 ? `left of ${date}` : turn > 0 ? `right of ${date}` : "found");

// ---- I, R and S ------------------------------------------------------------------

// Each step of a descent: {tree: "on" | "after", node, kind, text}; kinds
// "compared", "found", "missing", "added", "toPredecessor", "predecessor",
// "replaced", "unlinked".
function descentSteps(letter, d, on, after) {
  const steps = Array.from(d.nodes, (node, k) => ({
    tree: "on", node, kind: d.turns[k] === 0 ? "found" : "compared", text: turnText(d.turns[k], on.dates[node]),
  }));
  const last = (step) => steps.push(step);
  const found = d.found;
  const at = found ? d.nodes[d.nodes.length - 1] : -1;
  if (letter === "I" && !found) {
    last(d.added >= 0
      ? { tree: "on", node: d.added, kind: "added", text: steps.length ? "inserted as a new leaf" : "inserted as the root" }
      : { tree: "on", node: -1, kind: "missing", text: "not inserted: the tree holds as many dates as it may" });
  } else if (letter === "I") {
    steps[steps.length - 1].text = "found: already in the tree";
  } else if (!found) {
    last({ tree: "on", node: -1, kind: "missing", text: letter === "R" ? "not in the tree: nothing to remove" : "not in the tree" });
  } else if (letter === "R") {
    removalSteps(d, on, after, at).forEach(last);
  }
  return steps;
}

// After R found its date: the walk to the predecessor and what the tree then holds.
function removalSteps(d, on, after, at) {
  const place = (date) => after.dates.indexOf(date);
  if (d.predecessor.length > 0) {
    const walk = Array.from(d.predecessor, (node, k) => ({
      tree: "on", node, kind: k === d.predecessor.length - 1 ? "predecessor" : "toPredecessor",
      text: `${k === 0 ? "left" : "right"} to ${on.dates[node]}`,
    }));
    const date = on.dates[d.predecessor[d.predecessor.length - 1]];
    walk[walk.length - 1].text += `, the in-order predecessor`;
    return [...walk, { tree: "after", node: place(date), kind: "replaced",
                       text: `${date} takes the place of ${d.date}; its own node is unlinked` }];
  }
  const child = on.lefts[at] >= 0 ? on.lefts[at] : on.rights[at];
  return [child >= 0
    ? { tree: "after", node: place(on.dates[child]), kind: "unlinked", text: `unlinked: its one child, ${on.dates[child]}, takes its place` }
    : { tree: "after", node: -1, kind: "unlinked", text: "a leaf: unlinked" }];
}

class DescentWatch {
  constructor(s) {
    const d = s.descent;
    this.kind = { I: "insert", R: "remove", S: "search" }[s.command.letter];
    this.letter = s.command.letter;
    this.on = d.tree ?? s;
    this.after = s;
    this.date = d.date;
    this.list = descentSteps(this.letter, d, this.on, this.after);
    this.added = this.letter === "I" && d.added >= 0 ? d.added : -1;
    this.steps = this.list.length;
    this.rate = Math.max(2, Math.ceil(this.steps / 10));
    this.sentence = `${this.letter} ${d.date}: ${this.list.map((step) => step.text).join(", ")}.`;
  }

  tree(k) {
    return k > 0 && this.list[k - 1].tree === "after" ? this.after : this.on;
  }

  marks(k) {
    const m = marks();
    const shown = this.list.slice(0, k);
    const onAfter = k > 0 && shown[k - 1].tree === "after";
    if (this.added >= 0 && !shown.some((step) => step.kind === "added")) {
      m.hidden.add(this.added);
    }
    for (const step of shown) {
      if (step.node >= 0 && (step.tree === "after") === onAfter) {
        m.classes.set(step.node, `watch-${step.kind}`);
        if (!onAfter) {
          m.walk.push(step.node);
        }
      }
    }
    const current = shown[k - 1];
    if (current && current.node >= 0) {
      m.classes.set(current.node, `${m.classes.get(current.node)} watch-current`);
    }
    return m;
  }

  caption(k) {
    if (k === 0) {
      return `${this.letter} ${this.date}: ${counted(this.steps, "step")} from the root`;
    }
    return `${this.letter} ${this.date}, step ${grouped(k)} of ${grouped(this.steps)}: ${this.list[k - 1].text}`;
  }

  stepWords(k) {
    return this.caption(k);
  }
}

// ---- H ------------------------------------------------------------------------------

// The slow height's evaluations, one a step, as they add up: each node's
// count so far, coloured as the finished count is, and the total.
class EvaluationWatch {
  constructor(s) {
    this.kind = "slow height";
    this.s = s;
    this.order = s.heightSteps;
    this.steps = this.order.length;
    this.rate = Math.max(8, Math.ceil(this.steps / 20));
    // The height starts at the root, which it then evaluates no more: its
    // visit is the root's once, as the drawing colours it, not an evaluation.
    this.counts = new Float64Array(s.size);
    this.counts[s.root] = 1;
    this.at = 0;
    this.palette = new Palette(s.mostDoublings, true);
    this.sentence = `The slow height on ${datesText(s.size)}: ${grouped(this.steps)} evaluations, empty sides ` +
      `included, the deepest dates ${timesText(s.mostDoublings)} each; the fast height visits each date once, ` +
      `${counted(s.size, "visit")}.`;
  }

  tree() {
    return this.s;
  }

  // The counts after k steps, from wherever they stand.
  moveTo(k) {
    for (; this.at < k; this.at++) {
      const e = this.order[this.at];
      if (e >= 0) {
        this.counts[e]++;
      }
    }
    for (; this.at > k; this.at--) {
      const e = this.order[this.at - 1];
      if (e >= 0) {
        this.counts[e]--;
      }
    }
  }

  // The node step k is at, and which side of it if an empty link.
  where(k) {
    const e = this.order[k - 1];
    return e >= 0 ? { node: e, side: null } : { node: (-e - 1) >> 1, side: ((-e - 1) & 1) === 1 ? "right" : "left" };
  }

  marks(k) {
    this.moveTo(k);
    const m = marks();
    m.fills = new Map();
    const labelled = this.s.size <= COUNT_LABELS_UP_TO;
    m.labels = labelled ? new Map() : null;
    for (let i = 0; i < this.s.size; i++) {
      const c = this.counts[i];
      if (c === 0) {
        m.classes.set(i, "watch-unseen");
      } else {
        m.fills.set(i, this.palette.evaluated(Math.min(this.s.mostDoublings, Math.round(Math.log2(c)))));
        if (labelled) {
          m.labels.set(i, `×${grouped(c)}`);
        }
      }
    }
    if (k > 0) {
      const { node } = this.where(k);
      m.classes.set(node, "watch-current");
    }
    return m;
  }

  // What step k does, and beside it the fast height's whole work.
  caption(k) {
    const total = `${grouped(k)} of ${grouped(this.steps)} evaluations`;
    const fast = ` (the fast height: ${counted(this.s.size, "visit")})`;
    if (k === 0) {
      return `The slow height: ${total}; it starts at the root, ${this.s.dates[this.s.root]}${fast}`;
    }
    const { node, side } = this.where(k);
    const date = this.s.dates[node];
    return `The slow height: ${total}; ` +
      (side ? `the empty ${side} side of ${date}` : `${date}, ${grouped(this.counts[node])} so far`) + fast;
  }

  stepWords(k) {
    return this.caption(k);
  }
}

// The fast height's visits: each node once, level by level.
class VisitWatch {
  constructor(s) {
    this.kind = "fast height";
    this.s = s;
    this.order = s.heightSteps;
    this.steps = this.order.length;
    this.rate = this.steps <= 40 ? 4 : Math.ceil(this.steps / 15);
    this.sentence = `The fast height visits each of the ${datesText(s.size)} once, level by level: ` +
      `${counted(s.size, "visit")}, height ${grouped(s.height)}; the slow height would make ` +
      `${grouped(s.evaluations)} evaluations.`;
  }

  tree() {
    return this.s;
  }

  marks(k) {
    const m = marks();
    for (let j = 0; j < k; j++) {
      m.classes.set(this.order[j], j === k - 1 ? "watch-compared watch-current" : "watch-compared");
    }
    return m;
  }

  caption(k) {
    const total = `${grouped(k)} of ${grouped(this.steps)} visits`;
    if (k === 0) {
      return `The fast height: ${total}`;
    }
    const i = this.order[k - 1];
    return `The fast height: ${total}; ${this.s.dates[i]}, level ${grouped(this.s.depths[i])}`;
  }

  stepWords(k) {
    return this.caption(k);
  }
}

// The watch of what the command that left snapshot s did, or null.
export function watchOf(s) {
  if (s.descent && ["I", "R", "S"].includes(s.command.letter)) {
    return new DescentWatch(s);
  }
  if (s.heightSteps && s.command.letter === "H" && s.heightSteps.length > 0) {
    return s.heightRecomputes ? new EvaluationWatch(s) : new VisitWatch(s);
  }
  return null;
}
