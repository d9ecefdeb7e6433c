// The tree on a canvas, for trees too large for one SVG element a node: the
// same picture with what is on screen only, crowded nodes written straight
// as pixels (a few milliseconds for a million, where paths take a second).
import { element } from "./dom.js";
import { strokeColours } from "./tree-colours.js";
import { LABEL_FONT_PX, nodeX, nodeY, placeLabels, scaleOf, visibleRanks } from "./tree-geometry.js";

const MAX_LABELS = 600;
const MAX_EDGES_ON_SCREEN = 40000;

export class CanvasDrawing {
  constructor(host, s, rows, palette, description) {
    this.s = s;
    this.rows = rows;
    this.palette = palette;
    this.strokes = strokeColours();
    this.canvas = element("canvas", "tree-canvas");
    this.canvas.setAttribute("role", "img");
    this.canvas.setAttribute("aria-label", description);
    this.dots = null;
    host.prepend(this.canvas);
  }

  remove() {
    this.canvas.remove();
  }

  draw(v, width, height) {
    const ratio = window.devicePixelRatio || 1;
    const canvas = this.canvas;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const ctx = canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const ranks = visibleRanks(this.s, v, width);
    const scale = scaleOf(v);
    if (ranks.last - ranks.first < MAX_EDGES_ON_SCREEN || v.sx > 0.5) {
      this.drawEdges(ctx, v, width, height, scale);
    }
    if (scale.crowded) {
      this.drawDots(ctx, v, ranks, Math.max(2, Math.round(1.6 * scale.r)), ratio);
    } else {
      this.drawRound(ctx, v, ranks, height, scale.r);
    }
    this.drawHeightPath(ctx, v, scale);
    this.drawLabels(ctx, v, width, height);
  }

  drawEdges(ctx, v, width, height, scale) {
    const s = this.s;
    const outside = (a, b, end) => (a < 0 && b < 0) || (a > end && b > end);
    ctx.beginPath();
    for (let i = 0; i < s.size; i++) {
      const p = s.parents[i];
      if (p < 0) {
        continue;
      }
      const x0 = nodeX(v, i);
      const x1 = nodeX(v, p);
      const y0 = nodeY(v, s, i);
      const y1 = nodeY(v, s, p);
      if (!outside(x0, x1, width) && !outside(y0, y1, height)) {
        ctx.moveTo(x1, y1);
        ctx.lineTo(x0, y0);
      }
    }
    ctx.strokeStyle = this.strokes.edge;
    ctx.lineWidth = scale.edge * 0.6;
    ctx.stroke();
  }

  // Few nodes on screen: round ones, gathered by colour to change the fill seldom.
  drawRound(ctx, v, { first, last }, height, r) {
    const s = this.s;
    const groups = new Map();
    for (let i = first; i <= last; i++) {
      const y = nodeY(v, s, i);
      if (y < -r || y > height + r) {
        continue;
      }
      const c = this.palette.indexOf(s, i);
      if (!groups.has(c)) {
        groups.set(c, []);
      }
      groups.get(c).push(i);
    }
    for (const [c, group] of groups) {
      ctx.fillStyle = this.palette.colours[c];
      ctx.beginPath();
      for (const i of group) {
        ctx.moveTo(nodeX(v, i) + r, nodeY(v, s, i));
        ctx.arc(nodeX(v, i), nodeY(v, s, i), r, 0, 2 * Math.PI);
      }
      ctx.fill();
    }
  }

  // Many nodes on screen: square dots of `side` pixels written as pixels.
  drawDots(ctx, v, { first, last }, side, ratio) {
    const s = this.s;
    const { width, height } = ctx.canvas;
    if (!this.dots || this.dots.width !== width || this.dots.height !== height) {
      this.dots = element("canvas");
      this.dots.width = width;
      this.dots.height = height;
      this.image = this.dots.getContext("2d").createImageData(width, height);
    }
    const pixels = new Uint32Array(this.image.data.buffer);
    pixels.fill(0);
    const dot = Math.max(1, Math.round(side * ratio));
    for (let i = first; i <= last; i++) {
      const left = Math.round(nodeX(v, i) * ratio - dot / 2);
      const top = Math.round(nodeY(v, s, i) * ratio - dot / 2);
      if (left < 0 || top < 0 || left + dot > width || top + dot > height) {
        continue;
      }
      const colour = this.palette.pixels[this.palette.indexOf(s, i)];
      for (let row = top; row < top + dot; row++) {
        pixels.fill(colour, row * width + left, row * width + left + dot);
      }
    }
    this.dots.getContext("2d").putImageData(this.image, 0, 0);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(this.dots, 0, 0);
    ctx.restore();
  }

  // The path that gives the height, over the rest.
  drawHeightPath(ctx, v, scale) {
    const s = this.s;
    ctx.beginPath();
    s.path.forEach((i, k) => (k ? ctx.lineTo : ctx.moveTo).call(ctx, nodeX(v, i), nodeY(v, s, i)));
    const byEvaluations = this.palette.byEvaluations;
    ctx.strokeStyle = byEvaluations ? this.strokes.heightLine : this.strokes.edgeOnPath;
    ctx.lineWidth = byEvaluations ? scale.line : scale.path;
    ctx.lineJoin = "round";
    ctx.stroke();
  }

  drawLabels(ctx, v, width, height) {
    ctx.font = `${LABEL_FONT_PX}px system-ui, sans-serif`;
    ctx.textAlign = "center";
    ctx.textBaseline = "alphabetic";
    ctx.fillStyle = this.strokes.label;
    ctx.strokeStyle = this.strokes.labelHalo;
    ctx.lineWidth = 3;
    for (const label of placeLabels(this.s, this.rows, v, width, height, MAX_LABELS)) {
      ctx.strokeText(label.text, label.x, label.y);
      ctx.fillText(label.text, label.x, label.y);
    }
  }
}
