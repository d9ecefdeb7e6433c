// The tree as an SVG, up to SVG_LIMIT nodes: what is drawn can be read back
// by a test, a script or a screen reader.
//
//   <svg class="tree-svg [by-evaluations]">
//     <path class="edge">           one segment per node below the root,
//                                   "M parent L child", in key order of the child
//     <path class="edge on-path">   the path that gives the height, root first
//     <circle class="node [on-path]" data-index data-date="m/d/yyyy"
//             data-depth="D" data-on-path="true|false" fill>   in key order
//     <text> the dates that fit
//     <path class="watch-walk">     while a watch is shown: the way walked so far
//     <text> in <g class="watch-labels">   its counts, over their nodes
//
// Coloured by evaluations, the path is drawn over the nodes as a dark line.
// A watch (watch.js) marks nodes with classes of its own (watch-compared,
// watch-current, …), fills some, and leaves some out until their step.
import { svg } from "./dom.js";
import { nodeX, nodeY, placeLabels, scaleOf } from "./tree-geometry.js";

export const SVG_LIMIT = 3000;
const COUNT_CHAR_PX = 7.5;  // a count's bold digits, a little generous

const px = (x) => x.toFixed(1);

export class SvgDrawing {
  // Builds the drawing of snapshot s into host, coloured from palette.
  constructor(host, s, rows, palette, description) {
    this.s = s;
    this.rows = rows;
    this.byEvaluations = palette.byEvaluations;
    this.root = svg("svg", { class: "tree-svg", role: "img", "aria-label": description });
    this.root.classList.toggle("by-evaluations", this.byEvaluations);
    this.edges = svg("path", { class: "edge" });
    this.heightPath = svg("path", { class: this.byEvaluations ? "height-line" : "edge on-path" });
    const nodes = svg("g", { class: "nodes" });
    this.circles = new Array(s.size);
    for (let i = 0; i < s.size; i++) {
      this.circles[i] = svg("circle", {
        class: s.onPath[i] ? "node on-path" : "node",
        "data-index": i,
        "data-date": s.dates[i],
        "data-depth": s.depths[i],
        "data-on-path": s.onPath[i] ? "true" : "false",
        fill: palette.fill(s, i),
      });
    }
    nodes.append(...this.circles);
    this.labels = svg("g", { class: "labels", "aria-hidden": "true" });
    this.walk = svg("path", { class: "watch-walk" });
    this.counts = svg("g", { class: "watch-labels", "aria-hidden": "true" });
    this.palette = palette;
    this.marks = null;
    this.view = null;
    const under = this.byEvaluations ? [this.edges] : [this.edges, this.heightPath];
    const over = this.byEvaluations ? [this.heightPath] : [];
    this.root.append(...under, this.walk, nodes, ...over, this.labels, this.counts);
    host.prepend(this.root);
  }

  // A node's class and fill without a watch's marks.
  plain(i) {
    return { className: this.s.onPath[i] ? "node on-path" : "node", fill: this.palette.fill(this.s, i) };
  }

  // A watch's marks (watch.js), or null for none: only what changed is set.
  mark(marks) {
    const old = this.marks;
    this.marks = marks;
    const touched = new Set([...(old?.classes.keys() ?? []), ...(old?.fills?.keys() ?? []), ...(old?.hidden ?? []),
                             ...(marks?.classes.keys() ?? []), ...(marks?.fills?.keys() ?? []), ...(marks?.hidden ?? [])]);
    for (const i of touched) {
      const { className, fill } = this.plain(i);
      const c = this.circles[i];
      const extra = [marks?.classes.get(i), marks?.hidden.has(i) ? "watch-hidden" : ""].filter(Boolean).join(" ");
      const wanted = extra ? `${className} ${extra}` : className;
      if (c.getAttribute("class") !== wanted) {
        c.setAttribute("class", wanted);
      }
      const colour = marks?.fills?.get(i) ?? fill;
      if (c.getAttribute("fill") !== colour) {
        c.setAttribute("fill", colour);
      }
    }
    const hiddenBefore = [...(old?.hidden ?? [])].join();
    if (this.view && hiddenBefore !== [...(marks?.hidden ?? [])].join()) {
      this.draw(this.view.v, this.view.width, this.view.height);
    } else if (this.view) {
      this.placeMarks();
    }
  }

  // The walk so far and the counts, where the nodes are now.
  placeMarks() {
    const { v } = this.view;
    const s = this.s;
    const m = this.marks;
    this.walk.setAttribute("d", (m?.walk ?? []).map((i, k) => `${k ? "L" : "M"}${px(nodeX(v, i))} ${px(nodeY(v, s, i))}`).join(""));
    this.walk.setAttribute("stroke-width", px(scaleOf(v).path * 1.2));
    const r = scaleOf(v).r;
    // Right of and above its node, or left of it where it would run off the stage.
    this.counts.replaceChildren(...[...(m?.labels ?? [])].map(([i, text]) => {
      const x = nodeX(v, i);
      const left = x + r + 2 + text.length * COUNT_CHAR_PX > this.view.width - 3;
      return svg("text", { x: px(left ? x - r - 2 : x + r + 2), y: px(nodeY(v, s, i) - r - 2),
                           "text-anchor": left ? "end" : "start" }, text);
    }));
  }

  remove() {
    this.root.remove();
  }

  draw(v, width, height) {
    this.view = { v, width, height };
    const s = this.s;
    const hidden = this.marks?.hidden ?? new Set();
    const scale = scaleOf(v);
    const onPathRadius = px(this.byEvaluations ? scale.r : scale.r * 1.15);
    const radius = px(scale.r);
    this.root.setAttribute("viewBox", `0 0 ${width} ${height}`);
    this.root.style.setProperty("--ring", `${scale.ring}px`);
    this.root.style.setProperty("--edge", `${scale.edge}px`);
    // A watch's rings, none where nodes crowd (its colours say enough there).
    this.root.style.setProperty("--mark", `${scale.ring ? Math.min(3, Math.max(1.5, 0.3 * scale.r)) : 0}px`);
    let edges = "";
    for (let i = 0; i < s.size; i++) {
      const x = px(nodeX(v, i));
      const y = px(nodeY(v, s, i));
      const c = this.circles[i];
      c.setAttribute("cx", x);
      c.setAttribute("cy", y);
      c.setAttribute("r", s.onPath[i] ? onPathRadius : radius);
      const p = s.parents[i];
      if (p >= 0 && !hidden.has(i)) {
        edges += `M${px(nodeX(v, p))} ${px(nodeY(v, s, p))}L${x} ${y}`;
      }
    }
    this.edges.setAttribute("d", edges);
    this.heightPath.setAttribute("d", Array.from(s.path).filter((i) => !hidden.has(i)).map((i, k) =>
      `${k ? "L" : "M"}${px(nodeX(v, i))} ${px(nodeY(v, s, i))}`).join(""));
    this.heightPath.setAttribute("stroke-width", px(this.byEvaluations ? scale.line : scale.path));
    this.labels.replaceChildren(...placeLabels(s, this.rows, v, width, height).filter((label) => !hidden.has(label.i))
      .map((label) => svg("text", { x: px(label.x), y: px(label.y) }, label.text)));
    this.placeMarks();
  }
}
