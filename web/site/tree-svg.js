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
//
// Coloured by evaluations, the path is drawn over the nodes as a dark line.
import { svg } from "./dom.js";
import { nodeX, nodeY, placeLabels, scaleOf } from "./tree-geometry.js";

export const SVG_LIMIT = 3000;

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
    const under = this.byEvaluations ? [this.edges] : [this.edges, this.heightPath];
    const over = this.byEvaluations ? [this.heightPath] : [];
    this.root.append(...under, nodes, ...over, this.labels);
    host.prepend(this.root);
  }

  remove() {
    this.root.remove();
  }

  draw(v, width, height) {
    const s = this.s;
    const scale = scaleOf(v);
    const onPathRadius = px(this.byEvaluations ? scale.r : scale.r * 1.15);
    const radius = px(scale.r);
    this.root.setAttribute("viewBox", `0 0 ${width} ${height}`);
    this.root.style.setProperty("--ring", `${scale.ring}px`);
    this.root.style.setProperty("--edge", `${scale.edge}px`);
    let edges = "";
    for (let i = 0; i < s.size; i++) {
      const x = px(nodeX(v, i));
      const y = px(nodeY(v, s, i));
      const c = this.circles[i];
      c.setAttribute("cx", x);
      c.setAttribute("cy", y);
      c.setAttribute("r", s.onPath[i] ? onPathRadius : radius);
      const p = s.parents[i];
      if (p >= 0) {
        edges += `M${px(nodeX(v, p))} ${px(nodeY(v, s, p))}L${x} ${y}`;
      }
    }
    this.edges.setAttribute("d", edges);
    this.heightPath.setAttribute("d", Array.from(s.path, (i, k) =>
      `${k ? "L" : "M"}${px(nodeX(v, i))} ${px(nodeY(v, s, i))}`).join(""));
    this.heightPath.setAttribute("stroke-width", px(this.byEvaluations ? scale.line : scale.path));
    this.labels.replaceChildren(...placeLabels(s, this.rows, v, width, height).map((label) =>
      svg("text", { x: px(label.x), y: px(label.y) }, label.text)));
  }
}
