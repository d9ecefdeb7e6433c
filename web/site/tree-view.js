// Draws the program's tree from a snapshot: node i (in key order) at
// x = its rank and y = its depth, the path that gives the height
// highlighted, and optionally each node coloured by how often the slow
// height evaluates it. Up to SVG_LIMIT nodes it is an SVG with one <circle>
// per node; larger trees go on a canvas with fewer details. Both zoom with
// the wheel, pan by dragging and fit again on a double click.
//
// Each SVG node is <circle class="node" data-date="m/d/yyyy" data-depth="D"
// data-on-path="true|false">, the root at depth 1: what is drawn can be read
// back by a test, a script or a screen reader.

export const SVG_LIMIT = 3000;

const SVG_NS = "http://www.w3.org/2000/svg";
const PAD = 26;
const MAX_CELL_X = 110;
const MAX_CELL_Y = 62;
const LABEL_FONT_PX = 11;
const LABEL_CHAR_PX = 6.4;  // a date's digits at that size, a little generous
const MAX_CANVAS_LABELS = 600;

export const COLOURS = {
  node: "#4f7cd6",
  nodeOnPath: "#f2762e",
  edge: "#b7c0d3",
  edgeOnPath: "#e0641d",
  ring: "#2b3242",
};

// Yellow to deep red: light for one evaluation, dark for the most.
const RAMP = ["#fff3b0", "#fed976", "#feb24c", "#fd8d3c", "#fc4e2a", "#e31a1c", "#bd0026", "#800026"];

function mix(a, b, t) {
  const pa = parseInt(a.slice(1), 16);
  const pb = parseInt(b.slice(1), 16);
  const channel = (shift) => Math.round(((pa >> shift) & 255) * (1 - t) + ((pb >> shift) & 255) * t);
  return `#${((1 << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0)).toString(16).slice(1)}`;
}

// The colour of a node evaluated 2^doublings times, on a log scale up to 2^most.
export function evaluationColour(doublings, most) {
  const t = most > 0 ? doublings / most : 0;
  const at = t * (RAMP.length - 1);
  const i = Math.min(RAMP.length - 2, Math.floor(at));
  return mix(RAMP[i], RAMP[i + 1], at - i);
}

export const RAMP_GRADIENT = `linear-gradient(to right, ${RAMP.join(", ")})`;

export function dateText(s, i) {
  return `${s.months[i]}/${s.days[i]}/${s.years[i]}`;
}

// What the drawing needs beyond the snapshot, read off it in one pass or
// two: each node's parent (the deeper of the nearest shallower nodes on
// either side in key order), and its nearest neighbours on the same row.
function structure(s) {
  const n = s.size;
  const parent = new Int32Array(n).fill(-1);
  const stack = new Int32Array(n);
  let top = 0;
  // Left to right: the nearest shallower node on the left.
  for (let i = 0; i < n; i++) {
    while (top > 0 && s.depths[stack[top - 1]] >= s.depths[i]) {
      top--;
    }
    if (top > 0) {
      parent[i] = stack[top - 1];
    }
    stack[top++] = i;
  }
  top = 0;
  for (let i = n - 1; i >= 0; i--) {
    while (top > 0 && s.depths[stack[top - 1]] >= s.depths[i]) {
      top--;
    }
    if (top > 0) {
      const right = stack[top - 1];
      if (parent[i] < 0 || s.depths[right] > s.depths[parent[i]]) {
        parent[i] = right;
      }
    }
    stack[top++] = i;
  }
  const previousOnRow = new Int32Array(n);
  const nextOnRow = new Int32Array(n);
  const lastOnRow = new Int32Array(s.height + 2).fill(-1);
  for (let i = 0; i < n; i++) {
    const d = s.depths[i];
    previousOnRow[i] = lastOnRow[d];
    if (lastOnRow[d] >= 0) {
      nextOnRow[lastOnRow[d]] = i;
    }
    lastOnRow[d] = i;
    nextOnRow[i] = -1;
  }
  let mostDoublings = 0;
  for (let i = 0; i < n; i++) {
    mostDoublings = Math.max(mostDoublings, s.doublings[i]);
  }
  const path = [];
  for (let i = 0; i < n; i++) {
    if (s.onPath[i]) {
      path.push(i);
    }
  }
  path.sort((a, b) => s.depths[a] - s.depths[b]);
  return { parent, previousOnRow, nextOnRow, mostDoublings, path };
}

function svg(name, attributes = {}) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, value);
  }
  return element;
}

export class TreeView {
  constructor(stage) {
    this.stage = stage;
    this.snapshot = null;
    this.info = null;
    this.colourByEvaluations = false;
    this.view = null;  // px = ox + u*sx, py = oy + v*sy; u = rank + 1/2, v = depth - 1/2
    this.fitted = true;
    this.frame = 0;
    this.svgElement = null;
    this.canvas = null;
    this.onDrawn = null;

    this.tooltip = document.createElement("div");
    this.tooltip.className = "tree-tooltip";
    this.tooltip.hidden = true;
    stage.append(this.tooltip);

    this.listen();
    new ResizeObserver(() => {
      if (this.fitted) {
        this.view = null;
      }
      this.schedule();
    }).observe(stage);
  }

  clear() {
    this.show(null, false);
  }

  // Draws snapshot (null: nothing), coloured by evaluations or not.
  show(snapshot, colourByEvaluations) {
    const old = this.snapshot;
    this.snapshot = snapshot && snapshot.size > 0 ? snapshot : null;
    this.colourByEvaluations = colourByEvaluations;
    this.info = this.snapshot ? structure(this.snapshot) : null;
    this.makePalette();
    // The view stays while the tree keeps its size and height (a D, S or H),
    // so a zoomed-in look survives them; anything else fits it anew.
    if (!this.snapshot || !old || old.size !== this.snapshot.size || old.height !== this.snapshot.height) {
      this.view = null;
      this.fitted = true;
    }
    this.rebuild();
    this.schedule();
  }

  size() {
    return { width: this.stage.clientWidth, height: this.stage.clientHeight };
  }

  fit() {
    const s = this.snapshot;
    const { width, height } = this.size();
    const sx = Math.max(1e-6, Math.min((width - 2 * PAD) / s.size, MAX_CELL_X));
    const sy = Math.max(1e-6, Math.min((height - 2 * PAD) / s.height, MAX_CELL_Y));
    return { sx, sy, ox: (width - s.size * sx) / 2, oy: (height - s.height * sy) / 2 };
  }

  schedule() {
    if (this.frame) {
      return;
    }
    const draw = () => {
      cancelAnimationFrame(this.frame);
      clearTimeout(this.timer);
      this.frame = 0;
      this.draw();
    };
    // The timer draws where frames are held back (a hidden tab).
    this.frame = requestAnimationFrame(draw);
    this.timer = setTimeout(draw, 150);
  }

  // True while a drawing is due.
  pending() {
    return this.frame !== 0;
  }

  rebuild() {
    const s = this.snapshot;
    const wantSvg = s && s.size <= SVG_LIMIT;
    const wantCanvas = s && !wantSvg;
    if (this.svgElement && !wantSvg) {
      this.svgElement.remove();
      this.svgElement = null;
    }
    if (this.canvas && !wantCanvas) {
      this.canvas.remove();
      this.canvas = null;
    }
    this.stage.classList.toggle("empty", !s);
    if (wantSvg) {
      this.buildSvg();
    } else if (wantCanvas && !this.canvas) {
      this.canvas = document.createElement("canvas");
      this.canvas.className = "tree-canvas";
      this.canvas.setAttribute("role", "img");
      this.stage.prepend(this.canvas);
    }
    if (this.canvas) {
      this.canvas.setAttribute("aria-label", this.describe());
    }
  }

  describe() {
    const s = this.snapshot;
    return `Binary search tree of ${s.size.toLocaleString("en-US")} dates, height ${s.height}; ` +
           `the nodes on the path that gives the height are highlighted`;
  }

  // Node i's colour: an index into this.palette, which holds the two plain
  // colours and then one per number of doublings.
  colourIndex(i) {
    const s = this.snapshot;
    if (this.colourByEvaluations) {
      return 2 + s.doublings[i];
    }
    return s.onPath[i] ? 1 : 0;
  }

  fillOf(i) {
    return this.palette[this.colourIndex(i)];
  }

  makePalette() {
    const most = this.info ? this.info.mostDoublings : 0;
    this.palette = [COLOURS.node, COLOURS.nodeOnPath];
    for (let d = 0; d <= most; d++) {
      this.palette.push(evaluationColour(d, most));
    }
    // The same as pixels (RGBA bytes in memory order) for dense views.
    this.pixels = new Uint32Array(this.palette.map((hex) => {
      const v = parseInt(hex.slice(1), 16);
      return ((255 << 24) | ((v & 255) << 16) | (v & 0xff00) | (v >> 16)) >>> 0;
    }));
  }

  buildSvg() {
    const s = this.snapshot;
    if (this.svgElement) {
      this.svgElement.remove();
    }
    const root = svg("svg", { class: "tree-svg", role: "img", "aria-label": this.describe() });
    root.classList.toggle("by-evaluations", this.colourByEvaluations);
    const edges = svg("g", { class: "edges" });
    this.edgePath = svg("path", { class: "edge" });
    this.heightPath = svg("path", { class: "edge on-path" });
    edges.append(this.edgePath, this.heightPath);
    const nodes = svg("g", { class: "nodes" });
    this.circles = new Array(s.size);
    for (let i = 0; i < s.size; i++) {
      const c = svg("circle", {
        class: s.onPath[i] ? "node on-path" : "node",
        "data-index": i,
        "data-date": dateText(s, i),
        "data-depth": s.depths[i],
        "data-on-path": s.onPath[i] ? "true" : "false",
        fill: this.fillOf(i),
      });
      this.circles[i] = c;
      nodes.append(c);
    }
    this.labels = svg("g", { class: "labels", "aria-hidden": "true" });
    root.append(edges, nodes, this.labels);
    this.svgElement = root;
    this.stage.prepend(root);
  }

  // Whether node i's date fits under it without running into its
  // neighbours on the same row.
  labelFits(i, sx, sy, r) {
    const s = this.snapshot;
    if (sy < 2 * r + LABEL_FONT_PX + 6) {
      return false;
    }
    const width = (j) => dateText(s, j).length * LABEL_CHAR_PX;
    const mine = width(i);
    const p = this.info.previousOnRow[i];
    const q = this.info.nextOnRow[i];
    return (p < 0 || (i - p) * sx >= (mine + width(p)) / 2 + 6) &&
           (q < 0 || (q - i) * sx >= (mine + width(q)) / 2 + 6);
  }

  radius(v) {
    return Math.max(1.4, Math.min(9, 0.36 * Math.min(v.sx, v.sy)));
  }

  draw() {
    const s = this.snapshot;
    if (!s) {
      this.tooltip.hidden = true;
      this.done();
      return;
    }
    if (!this.view) {
      this.view = this.fit();
    }
    if (this.svgElement) {
      this.drawSvg();
    } else {
      this.drawCanvas();
    }
    this.done();
  }

  done() {
    if (this.onDrawn) {
      this.onDrawn();
    }
  }

  drawSvg() {
    const s = this.snapshot;
    const v = this.view;
    const { width, height } = this.size();
    const r = this.radius(v);
    const x = (i) => v.ox + (i + 0.5) * v.sx;
    const y = (i) => v.oy + (s.depths[i] - 0.5) * v.sy;
    this.svgElement.setAttribute("viewBox", `0 0 ${width} ${height}`);
    let edges = "";
    for (let i = 0; i < s.size; i++) {
      const c = this.circles[i];
      c.setAttribute("cx", x(i).toFixed(1));
      c.setAttribute("cy", y(i).toFixed(1));
      c.setAttribute("r", (s.onPath[i] && !this.colourByEvaluations ? r * 1.15 : r).toFixed(2));
      const p = this.info.parent[i];
      if (p >= 0) {
        edges += `M${x(p).toFixed(1)} ${y(p).toFixed(1)}L${x(i).toFixed(1)} ${y(i).toFixed(1)}`;
      }
    }
    this.edgePath.setAttribute("d", edges);
    this.heightPath.setAttribute("d", this.info.path.map((i, k) =>
      `${k ? "L" : "M"}${x(i).toFixed(1)} ${y(i).toFixed(1)}`).join(""));
    this.heightPath.setAttribute("stroke-width", Math.max(1.5, Math.min(4, r * 0.5)).toFixed(1));
    const labels = [];
    for (let i = 0; i < s.size; i++) {
      const lx = x(i);
      const ly = y(i);
      if (lx < -40 || lx > width + 40 || ly < -20 || ly > height + 20 || !this.labelFits(i, v.sx, v.sy, r)) {
        continue;
      }
      const t = svg("text", { x: lx.toFixed(1), y: (ly + r + LABEL_FONT_PX + 1).toFixed(1) });
      t.textContent = dateText(s, i);
      labels.push(t);
    }
    this.labels.replaceChildren(...labels);
  }

  drawCanvas() {
    const s = this.snapshot;
    const v = this.view;
    const { width, height } = this.size();
    const ratio = window.devicePixelRatio || 1;
    const canvas = this.canvas;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const ctx = canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const x = (i) => v.ox + (i + 0.5) * v.sx;
    const y = (i) => v.oy + (s.depths[i] - 0.5) * v.sy;
    const first = Math.max(0, Math.floor(-v.ox / v.sx) - 1);
    const last = Math.min(s.size - 1, Math.ceil((width - v.ox) / v.sx) + 1);
    const visibleY = (yy) => yy >= -10 && yy <= height + 10;

    // Edges, when there are few enough on screen to tell apart.
    if (last - first < 40000 || v.sx > 0.5) {
      ctx.beginPath();
      for (let i = 0; i < s.size; i++) {
        const p = this.info.parent[i];
        if (p < 0) {
          continue;
        }
        const x0 = x(i);
        const x1 = x(p);
        if ((x0 < 0 && x1 < 0) || (x0 > width && x1 > width)) {
          continue;
        }
        const y0 = y(i);
        const y1 = y(p);
        if ((y0 < 0 && y1 < 0) || (y0 > height && y1 > height)) {
          continue;
        }
        ctx.moveTo(x0, y0);
        ctx.lineTo(x1, y1);
      }
      ctx.strokeStyle = COLOURS.edge;
      ctx.lineWidth = 0.6;
      ctx.stroke();
    }

    const r = this.radius(v);
    const side = Math.max(1.2, r * 1.6);
    if (side <= 3) {
      this.drawDots(ctx, first, last, side, ratio);
    } else {
      // Few nodes on screen: round ones, gathered by colour to change the fill seldom.
      const groups = new Map();
      for (let i = first; i <= last; i++) {
        if (!visibleY(y(i))) {
          continue;
        }
        const c = this.colourIndex(i);
        let group = groups.get(c);
        if (!group) {
          group = [];
          groups.set(c, group);
        }
        group.push(i);
      }
      for (const [c, group] of groups) {
        ctx.fillStyle = this.palette[c];
        ctx.beginPath();
        for (const i of group) {
          ctx.moveTo(x(i) + side / 2, y(i));
          ctx.arc(x(i), y(i), side / 2, 0, 2 * Math.PI);
        }
        ctx.fill();
      }
    }

    // The path that gives the height, over the rest.
    ctx.beginPath();
    this.info.path.forEach((i, k) => (k ? ctx.lineTo(x(i), y(i)) : ctx.moveTo(x(i), y(i))));
    ctx.strokeStyle = this.colourByEvaluations ? COLOURS.ring : COLOURS.edgeOnPath;
    ctx.lineWidth = Math.max(1.5, Math.min(4, r * 0.5));
    ctx.lineJoin = "round";
    ctx.stroke();

    // Dates, where they fit and are few enough to be read.
    ctx.font = `${LABEL_FONT_PX}px system-ui, sans-serif`;
    ctx.textAlign = "center";
    ctx.textBaseline = "alphabetic";
    ctx.fillStyle = "#253047";
    ctx.strokeStyle = "rgba(255,255,255,0.9)";
    ctx.lineWidth = 3;
    let labels = 0;
    for (let i = first; i <= last && labels < MAX_CANVAS_LABELS; i++) {
      const yy = y(i);
      if (!visibleY(yy) || !this.labelFits(i, v.sx, v.sy, r)) {
        continue;
      }
      const text = dateText(s, i);
      ctx.strokeText(text, x(i), yy + r + LABEL_FONT_PX + 1);
      ctx.fillText(text, x(i), yy + r + LABEL_FONT_PX + 1);
      labels++;
    }
  }

  // Many nodes on screen: square dots written as pixels, which takes a
  // few milliseconds for a million where paths would take a second.
  drawDots(ctx, first, last, side, ratio) {
    const s = this.snapshot;
    const v = this.view;
    const width = ctx.canvas.width;
    const height = ctx.canvas.height;
    if (!this.dots || this.dots.width !== width || this.dots.height !== height) {
      this.dots = document.createElement("canvas");
      this.dots.width = width;
      this.dots.height = height;
      this.image = this.dots.getContext("2d").createImageData(width, height);
    }
    const pixels = new Uint32Array(this.image.data.buffer);
    pixels.fill(0);
    const dot = Math.max(1, Math.round(side * ratio));
    const half = dot / 2;
    for (let i = first; i <= last; i++) {
      const left = Math.round((v.ox + (i + 0.5) * v.sx) * ratio - half);
      const top = Math.round((v.oy + (s.depths[i] - 0.5) * v.sy) * ratio - half);
      if (left < 0 || top < 0 || left + dot > width || top + dot > height) {
        continue;
      }
      const colour = this.pixels[this.colourIndex(i)];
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

  // The node under a point of the stage, or -1.
  nodeAt(px, py) {
    const s = this.snapshot;
    const v = this.view;
    if (!s || !v) {
      return -1;
    }
    const r = Math.max(5, this.radius(v) + 2);
    const centre = Math.round((px - v.ox) / v.sx - 0.5);
    const reach = Math.ceil(r / v.sx) + 1;
    let best = -1;
    let bestDistance = r * r;
    for (let i = Math.max(0, centre - reach); i <= Math.min(s.size - 1, centre + reach); i++) {
      const dx = v.ox + (i + 0.5) * v.sx - px;
      const dy = v.oy + (s.depths[i] - 0.5) * v.sy - py;
      const d = dx * dx + dy * dy;
      if (d <= bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }

  showTooltip(i, px, py) {
    const s = this.snapshot;
    if (i < 0) {
      this.tooltip.hidden = true;
      return;
    }
    const lines = [`<strong>${dateText(s, i)}</strong>`, `depth ${s.depths[i]}${s.onPath[i] ? " · on the height's path" : ""}`];
    if (this.colourByEvaluations) {
      lines.push(`the slow height evaluates it ${timesText(s.doublings[i])}`);
    }
    this.tooltip.innerHTML = lines.join("<br>");
    this.tooltip.hidden = false;
    const { width } = this.size();
    const tw = this.tooltip.offsetWidth;
    this.tooltip.style.left = `${Math.min(width - tw - 6, Math.max(6, px + 12))}px`;
    this.tooltip.style.top = `${Math.max(6, py - 44)}px`;
  }

  listen() {
    const stage = this.stage;
    const local = (event) => {
      const box = stage.getBoundingClientRect();
      return [event.clientX - box.left, event.clientY - box.top];
    };
    stage.addEventListener("wheel", (event) => {
      if (!this.snapshot || !this.view) {
        return;
      }
      event.preventDefault();
      const [px, py] = local(event);
      const v = this.view;
      const lines = event.deltaMode === 1 ? 16 : 1;
      const fitted = this.fit();
      // From a quarter of the fitted width up to nodes well apart. The rows
      // stop growing once they are comfortably apart, so that a wide tree
      // zooms on across its width and keeps its depth on screen.
      const most = Math.max(1, 260 / fitted.sx);
      const zoom = Math.min(most, Math.max(0.25, (v.sx / fitted.sx) * Math.exp(-event.deltaY * lines * 0.0018)));
      const sx = fitted.sx * zoom;
      const sy = Math.min(fitted.sy * zoom, Math.max(fitted.sy, MAX_CELL_Y));
      this.view = {
        sx, sy, ox: px - (px - v.ox) * (sx / v.sx) - event.deltaX * lines, oy: py - (py - v.oy) * (sy / v.sy),
      };
      this.fitted = false;
      this.tooltip.hidden = true;
      this.schedule();
    }, { passive: false });

    let drag = null;
    stage.addEventListener("pointerdown", (event) => {
      if (!this.view || event.button !== 0) {
        return;
      }
      drag = { x: event.clientX, y: event.clientY, ox: this.view.ox, oy: this.view.oy, id: event.pointerId };
      stage.setPointerCapture(event.pointerId);
      stage.classList.add("dragging");
    });
    stage.addEventListener("pointermove", (event) => {
      if (drag && event.pointerId === drag.id) {
        this.view = { ...this.view, ox: drag.ox + event.clientX - drag.x, oy: drag.oy + event.clientY - drag.y };
        this.fitted = false;
        this.tooltip.hidden = true;
        this.schedule();
        return;
      }
      const [px, py] = local(event);
      this.showTooltip(this.nodeAt(px, py), px, py);
    });
    const end = (event) => {
      if (drag && event.pointerId === drag.id) {
        drag = null;
        stage.classList.remove("dragging");
      }
    };
    stage.addEventListener("pointerup", end);
    stage.addEventListener("pointercancel", end);
    stage.addEventListener("pointerleave", () => { this.tooltip.hidden = true; });
    stage.addEventListener("dblclick", () => this.refit());
  }

  refit() {
    this.view = null;
    this.fitted = true;
    this.schedule();
  }
}

// "once", "twice", "8 times", "2^60 times".
export function timesText(doublings) {
  if (doublings === 0) {
    return "once";
  }
  if (doublings === 1) {
    return "twice";
  }
  return doublings <= 52 ? `${(2 ** doublings).toLocaleString("en-US")} times` : `2^${doublings} times`;
}
