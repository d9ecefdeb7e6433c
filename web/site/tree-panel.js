// The tree's panel: the node count and the height, what the last H cost,
// the key to the colours in the mode shown, the scale of evaluations and the
// drawing itself, with what the last command did step by step on it where
// the program posted its steps (watch.js). It keeps the tree of the last H:
// while the tree stays that tree, its cost stays on show, and after the slow
// program's H every node is coloured by how often the slow height evaluates it.
import { element, keyEntry } from "./dom.js";
import { countText, grouped, timesText } from "./format.js";
import { bringIntoView } from "./into-view.js";
import { sameTree } from "./snapshot.js";
import { Palette } from "./tree-colours.js";
import { TreeView } from "./tree-view.js";
import { watchOf } from "./watch.js";
import { WatchBar } from "./watch-bar.js";

export class TreePanel {
  // section: the tree's <section>, holding #tree-size, #tree-height,
  // #tree-cost, the .tree-stage, the .tree-key and #tree-legend.
  constructor(section) {
    const find = (selector) => section.querySelector(selector);
    this.sizeFigure = find("#tree-size");
    this.heightFigure = find("#tree-height");
    this.cost = find("#tree-cost");
    this.key = find(".tree-key");
    this.legend = find("#tree-legend");
    this.view = new TreeView(find(".tree-stage"));
    this.measured = null;  // the snapshot of the last H, while the tree is still that tree
    this.shown = null;     // the snapshot shown, and whether by evaluations
    this.drawn = null;     // the tree a watch has drawn
    this.watchBar = new WatchBar({ group: find("#watch"), caption: find("#watch-caption"), said: find("#watch-said") },
                                 (watch, k) => this.drawStep(watch, k));
    this.clear();
  }

  // Step k of a watch: its tree, coloured as the snapshot is where it is
  // the snapshot's, with the step's marks.
  drawStep(watch, k) {
    const tree = watch.tree(k);
    if (tree !== this.drawn) {
      this.drawn = tree;
      this.view.show(tree, this.shown.byEvaluations && tree === this.shown.s, watch.marks(k));
    } else {
      this.view.mark(watch.marks(k));
    }
  }

  show(s) {
    if (s.command.measuresHeight) {
      this.measured = s;
    } else if (this.measured && !sameTree(this.measured, s)) {
      this.measured = null;
    }
    const byEvaluations = Boolean(this.measured && this.measured.heightRecomputes && s.size > 0);
    this.shown = { s, byEvaluations };
    this.drawn = null;
    const watch = watchOf(s);
    if (watch) {
      this.watchBar.load(watch);
    } else {
      this.watchBar.clear();
      this.view.show(s, byEvaluations);
    }
    this.sizeFigure.textContent = grouped(s.size);
    this.heightFigure.textContent = grouped(s.height);
    this.showCost();
    this.showKey(byEvaluations, watch?.kind);
    this.showLegend(s, byEvaluations);
    if (byEvaluations && s.command.measuresHeight) {
      bringIntoView(this.legend);
    }
  }

  // A new run: nothing drawn, nothing measured.
  clear() {
    this.measured = null;
    this.watchBar?.clear();
    this.view.clear();
    this.sizeFigure.textContent = "0";
    this.heightFigure.textContent = "0";
    this.showCost();
    this.showKey(false, null);
    this.legend.hidden = true;
  }

  // True while a drawing is due.
  pending() {
    return this.view.pending();
  }

  // What the watch shows: {kind, position, steps, playing}, or null.
  watching() {
    return this.watchBar.state();
  }

  showCost() {
    const m = this.measured;
    this.cost.hidden = !m;
    if (!m) {
      this.cost.replaceChildren();
      return;
    }
    const figure = element("strong");
    if (m.heightRecomputes) {
      figure.id = "evaluations";
      figure.textContent = countText(m.evaluations);
      this.cost.replaceChildren("Evaluations: ", figure);
      this.cost.title = "Every evaluation the slow height makes on this tree, empty links included";
    } else {
      figure.id = "visits";
      figure.textContent = grouped(m.size);
      this.cost.replaceChildren("one visit per node: ", figure, " visits");
      this.cost.title = "The fast height visits every node once";
    }
  }

  // What the colours mean in the mode shown, and a watch's marks.
  showKey(byEvaluations, watching) {
    this.key.classList.toggle("by-evaluations", byEvaluations);
    const marks = {
      insert: [["line walk", "the way down"], ["dot found", "the date found, or its new leaf"]],
      search: [["line walk", "the way down"], ["dot found", "the date found"]],
      remove: [["line walk", "the way down"], ["dot found", "the date found"],
               ["dot predecessor", "the predecessor whose date takes its place"]],
      "slow height": [["dot unseen", "not evaluated yet"]],
      "fast height": [["dot visited", "visited"]],
    }[watching] ?? [];
    this.key.replaceChildren(...(byEvaluations
      ? [keyEntry("dot evaluated", "a date, coloured by how often the slow height evaluates it"),
         keyEntry("line height-line", "the path that gives the height")]
      : [keyEntry("dot", "a date, placed by its rank and its depth"),
         keyEntry("dot on-path", "the path that gives the height")]),
      ...marks.map(([swatch, text]) => keyEntry(swatch, text)),
      ...(watching ? [keyEntry("dot current", "the step shown")] : []));
  }

  showLegend(s, byEvaluations) {
    this.legend.hidden = !byEvaluations;
    if (!byEvaluations) {
      this.legend.replaceChildren();
      return;
    }
    const most = s.mostDoublings;
    const palette = new Palette(most, true);
    const ramp = element("span", "ramp", "");
    ramp.title = `log scale, from ${palette.evaluated(0)} to ${palette.evaluated(most)}`;
    const ticks = element("span", "ramp-ticks", "");
    const marks = [0, ...(most > 1 ? [Math.round(most / 2)] : []), ...(most > 0 ? [most] : [])];
    ticks.append(...marks.map((d) => element("span", "", timesText(d))));
    this.legend.replaceChildren(element("span", "legend-title", "times the slow height evaluates a date"), ramp, ticks);
  }
}
