// What each H cost, for the whole visit: every H the stopwatch timed, a dot
// at its tree's height and its time (a log scale), beside the 2^height
// growth the slow height follows (drawn through the slow program's dots)
// and the fast one's flat line (its cost grows with the nodes, not the
// height).
import { element, svg } from "./dom.js";
import { durationText } from "./format.js";
const W = 560;
const H = 260;
const PAD = { left: 64, right: 16, top: 14, bottom: 40 };
const FLOOR_MS = 0.01;

// The grid: a line and a label at each power of ten, the heights below.
function grid({ hMin, hMax, lo, hi, x, y }) {
  const g = svg("g", { class: "grid" });
  for (let k = lo; k <= hi; k++) {
    g.append(svg("line", { x1: PAD.left, x2: W - PAD.right, y1: y(10 ** k), y2: y(10 ** k) }),
             svg("text", { x: PAD.left - 6, y: y(10 ** k) + 4, class: "tick y" }, durationText(10 ** k)));
  }
  const step = Math.max(1, Math.ceil((hMax - hMin) / 10));
  for (let h = Math.ceil(hMin); h <= hMax; h += step) {
    g.append(svg("text", { x: x(h), y: H - PAD.bottom + 16, class: "tick x" }, String(h)));
  }
  g.append(svg("text", { x: (PAD.left + W - PAD.right) / 2, y: H - 6, class: "axis-title" }, "the tree's height"));
  return g;
}

// The line c · 2^height where it lies on the chart; none without c.
function growth({ hMin, hMax, lo, hi, x, y }, c) {
  const at = [];
  for (let h = hMin; c !== null && h <= hMax; h += 0.25) {
    const ms = c * 2 ** h;
    if (Math.log10(ms) >= lo && Math.log10(ms) <= hi) {
      at.push(`${x(h).toFixed(1)},${y(ms).toFixed(1)}`);
    }
  }
  return at.length > 1 ? [svg("polyline", { points: at.join(" "), class: "growth" })] : [];
}

export class CostPanel {
  constructor(chart) {
    this.chart = chart;
    this.points = [];  // {program, recomputes, height, ms}
    this.render();
  }

  // A stopwatch entry; only H's are kept.
  add(entry) {
    if (entry.measuresHeight && entry.height > 0) {
      this.points.push({ program: entry.program, recomputes: entry.heightRecomputes, height: entry.height,
                         ms: Math.max(FLOOR_MS, entry.ms) });
      this.render();
    }
  }

  // The factor c of ms = c · 2^height that fits the slow dots, or null
  // without one: the geometric mean over the dots that took at least a fifth
  // of the longest, since a short H's time is mostly the page's own work.
  slowFactor() {
    const slow = this.points.filter((p) => p.recomputes);
    if (slow.length === 0) {
      return null;
    }
    const longest = Math.max(...slow.map((p) => p.ms));
    const fitted = slow.filter((p) => p.ms >= longest / 5);
    return 2 ** (fitted.reduce((sum, p) => sum + Math.log2(p.ms) - p.height, 0) / fitted.length);
  }

  render() {
    if (this.points.length === 0) {
      const p = element("p", "placeholder", "No H timed yet. Build a chain in the slow program (insert dates in " +
                        "ascending order) and press H, then one date more and H again: each date doubles the time.");
      this.chart.replaceChildren(p);
      return;
    }
    const c = this.slowFactor();
    const scale = this.scale();
    const chart = svg("svg", { viewBox: `0 0 ${W} ${H}`, class: "cost-svg", role: "img",
                               "aria-label": this.summary(c) });
    chart.append(grid(scale), ...growth(scale, c), ...this.flatLine(scale), ...this.dots(scale));
    const legend = element("p", "cost-legend");
    legend.innerHTML = '<span><i class="swatch slow"></i>the slow program\'s H</span>' +
      '<span><i class="swatch growth"></i>c · 2<sup>height</sup> through the longest</span>' +
      '<span><i class="swatch fast"></i>the fast program\'s H</span>';
    this.chart.replaceChildren(chart, legend, element("p", "cost-words", this.summary(c)));
  }

  // The axes' ranges, heights across and log times up, and where each lands.
  scale() {
    const heights = this.points.map((p) => p.height);
    const hMin = Math.max(0, Math.min(...heights) - 1);
    const hMax = Math.max(...heights) + 1;
    const times = this.points.map((p) => p.ms);
    const lo = Math.floor(Math.log10(Math.min(...times)) - 0.3);
    const hi = Math.ceil(Math.max(Math.log10(Math.max(...times)) + 0.3, lo + 1));
    const x = (h) => PAD.left + (h - hMin) / (hMax - hMin) * (W - PAD.left - PAD.right);
    const y = (ms) => PAD.top + (hi - Math.log10(ms)) / (hi - lo) * (H - PAD.top - PAD.bottom);
    return { hMin, hMax, lo, hi, x, y };
  }

  // The fast program's flat line at its median time.
  flatLine({ y }) {
    const fast = this.points.filter((p) => !p.recomputes);
    if (fast.length === 0) {
      return [];
    }
    const typical = fast.map((p) => p.ms).sort((a, b) => a - b)[Math.floor(fast.length / 2)];
    return [svg("line", { x1: PAD.left, x2: W - PAD.right, y1: y(typical), y2: y(typical), class: "flat" })];
  }

  dots({ x, y }) {
    return this.points.map((p) => {
      const dot = svg("circle", { cx: x(p.height), cy: y(p.ms), r: 4.5, class: `dot ${p.program}` });
      dot.append(svg("title", {}, `${p.program}: height ${p.height}, ${durationText(p.ms)}`));
      return dot;
    });
  }

  summary(c) {
    const n = this.points.length;
    const counted = `${n} ${n === 1 ? "H" : "H's"} timed`;
    if (c === null) {
      return `${counted}, all by the fast program: one visit per node, whatever the height.`;
    }
    return `${counted}. The slow program's time doubles with each level: about ${durationText(c * 2 ** 28)} ` +
           `at height 28, ${durationText(c * 2 ** 32)} at 32.`;
  }
}
