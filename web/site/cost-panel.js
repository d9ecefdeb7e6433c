// What each H cost, for the whole visit: every H the stopwatch timed, a dot
// at its tree's height and its time (a log scale), beside what a chain of
// each height would take the slow program, fitted on the H's long enough to
// say (cost-fit.js), and the fast program's flat line (its cost grows with
// the nodes, not the height). The chart is drawn at the width it is shown
// at, so that its labels keep their size on a phone.
import { fitCost, forecast } from "./cost-fit.js";
import { composed, element, keyEntry, svg } from "./dom.js";
import { counted, durationText, grouped } from "./format.js";

const H = 260;
const MIN_W = 300;
const PAD = { left: 64, right: 16, top: 14, bottom: 40 };
const FLOOR_MS = 0.01;
const KEPT = 2000;  // entries kept for the page's own cost

// The grid: a line and a label at each power of ten, the heights below.
function grid({ W, hMin, hMax, lo, hi, x, y }) {
  const g = svg("g", { class: "grid" });
  for (let k = lo; k <= hi; k++) {
    g.append(svg("line", { x1: PAD.left, x2: W - PAD.right, y1: y(10 ** k), y2: y(10 ** k) }),
             svg("text", { x: PAD.left - 6, y: y(10 ** k) + 4, class: "tick y" }, durationText(10 ** k)));
  }
  const step = Math.max(1, Math.ceil((hMax - hMin) / Math.max(2, Math.floor((W - PAD.left) / 40))));
  for (let h = Math.ceil(hMin); h <= hMax; h += step) {
    g.append(svg("text", { x: x(h), y: H - PAD.bottom + 16, class: "tick x" }, grouped(h)));
  }
  g.append(svg("text", { x: (PAD.left + W - PAD.right) / 2, y: H - 6, class: "axis-title" }, "the tree's height"));
  return g;
}

// What a chain of each height would take, where it lies on the chart.
function chainLine({ hMin, hMax, lo, hi, x, y }, fit) {
  const at = [];
  for (let h = Math.max(1, hMin); fit && h <= hMax; h += 0.25) {
    const ms = forecast(fit, h).ms;
    if (Math.log10(ms) >= lo && Math.log10(ms) <= hi) {
      at.push(`${x(h).toFixed(1)},${y(ms).toFixed(1)}`);
    }
  }
  return at.length > 1 ? [svg("polyline", { points: at.join(" "), class: "growth" })] : [];
}

// "about 0.33 s (0.30–0.37 s)".
const foreseen = ({ ms, low, high }) => `about ${durationText(ms)} (${durationText(low)}–${durationText(high)})`;

export class CostPanel {
  constructor(chart) {
    this.chart = chart;
    this.entries = [];  // every command the stopwatch timed, for the page's own cost
    this.points = [];   // the H's: {program, recomputes, height, ms}
    this.width = 0;
    new ResizeObserver(() => {
      if (Math.abs(this.chart.clientWidth - this.width) > 8) {
        this.render();
      }
    }).observe(chart);
    this.render();
  }

  // A stopwatch entry: every one counts for the page's own cost, the H's are drawn.
  add(entry) {
    this.entries.push(entry);
    if (this.entries.length > KEPT) {
      this.entries.splice(0, this.entries.length - KEPT);
    }
    if (entry.measuresHeight && entry.height > 0) {
      this.points.push({ program: entry.program, recomputes: entry.heightRecomputes, height: entry.height,
                         ms: Math.max(FLOOR_MS, entry.ms) });
    }
    if (entry.measuresHeight) {
      this.render();
    }
  }

  render() {
    this.width = this.chart.clientWidth;
    if (this.points.length === 0) {
      const p = element("p", "placeholder", "No H timed yet. Build a chain in the slow program (insert dates in " +
                        "ascending order) and press H, then one date more and H again: each date doubles the time.");
      this.chart.replaceChildren(p);
      return;
    }
    const fit = fitCost(this.entries);
    const scale = this.scale(Math.max(MIN_W, Math.round(this.width)));
    const chart = svg("svg", { viewBox: `0 0 ${scale.W} ${H}`, width: scale.W, height: H, class: "cost-svg",
                               role: "img", "aria-label": this.summary(fit) });
    chart.append(grid(scale), ...chainLine(scale, fit), ...this.flatLine(scale), ...this.dots(scale));
    const legend = composed("p", "cost-legend", keyEntry("swatch slow", "the slow program's H"),
      ...(fit ? [keyEntry("swatch growth", "a chain of that height, fitted on the long H's")] : []),
      keyEntry("swatch fast", "the fast program's H"));
    this.chart.replaceChildren(chart, legend, element("p", "cost-words", this.summary(fit)));
  }

  // The axes' ranges, heights across and log times up, and where each lands.
  scale(W) {
    const heights = this.points.map((p) => p.height);
    const hMin = Math.max(0, Math.min(...heights) - 1);
    const hMax = Math.max(...heights) + 1;
    const times = this.points.map((p) => p.ms);
    const lo = Math.floor(Math.log10(Math.min(...times)) - 0.3);
    const hi = Math.ceil(Math.max(Math.log10(Math.max(...times)) + 0.3, lo + 1));
    const x = (h) => PAD.left + (h - hMin) / (hMax - hMin) * (W - PAD.left - PAD.right);
    const y = (ms) => PAD.top + (hi - Math.log10(ms)) / (hi - lo) * (H - PAD.top - PAD.bottom);
    return { W, hMin, hMax, lo, hi, x, y };
  }

  // The fast program's flat line at its median time.
  flatLine({ W, y }) {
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
      dot.append(svg("title", {}, `${p.program}: height ${grouped(p.height)}, ${durationText(p.ms)}`));
      return dot;
    });
  }

  summary(fit) {
    const n = this.points.length;
    const timed = `${counted(n, "H", "H's")} timed`;
    const slow = this.points.filter((p) => p.recomputes).length;
    if (slow === 0) {
      return `${timed}, all by the fast program: one visit per node, whatever the height.`;
    }
    if (!fit) {
      return `${timed}. No forecast yet: it needs two slow H's well above the page's own cost of each ` +
             "command (a chain of about 25 dates or more).";
    }
    const [at28, at32] = [28, 32].map((h) => foreseen(forecast(fit, h)));
    return `${timed}. The slow program's time doubles with each level: a chain of 28 dates would take ` +
           `${at28}, of 32 ${at32} (fitted on the ${counted(fit.used, "H", "H's")} of ${durationText(fit.floor)} or more).`;
  }
}
