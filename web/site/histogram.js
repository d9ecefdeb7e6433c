// The picture of an E: the measured heights as a histogram, beside the exact
// law P(H_n = h) scaled to as many trees; the law comes from a worker, since
// a large n takes a second.
//
// The chart is <svg class="histogram" data-n data-trees data-law>, data-law
// being "pending", "drawn" or "none"; each bar is <rect class="bar"
// data-height data-count>, each point of the law <circle class="law"
// data-height data-probability>, all over the baseline <line class="axis">.
import { svg } from "./dom.js";
import { decimals, grouped, significant } from "./format.js";
import { assetUrl } from "./program-loader.js";

// At most this wide, and as wide as it is shown below that, so that its
// labels keep their size on a phone.
const MAX_W = 720;
const MIN_W = 260;
const H = 300;
const M = { left: 52, right: 16, top: 18, bottom: 44 };
const VISIBLE_TREES = 0.02;  // the law is drawn where it expects this share of a tree or more

// ---- The law, from its worker ---------------------------------------------

// The exact law for each n asked, computed once: a repeated E needs no new sum.
export class LawSource {
  constructor() {
    this.worker = null;
    this.laws = new Map();     // n -> law
    this.waiting = new Map();  // request id -> {resolve, reject}
    this.requests = 0;
  }

  known(n) {
    return this.laws.get(n);
  }

  // A promise of the law for n.
  compute(n) {
    if (this.laws.has(n)) {
      return Promise.resolve(this.laws.get(n));
    }
    const id = ++this.requests;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.lawWorker().postMessage({ id, n });
    });
  }

  lawWorker() {
    if (!this.worker) {
      this.worker = new Worker(assetUrl("law-worker.js"), { type: "module" });
      this.worker.onmessage = (event) => this.answered(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        const message = event.message || "the law could not be computed";
        for (const id of [...this.waiting.keys()]) {
          this.answered({ id, error: message });
        }
      };
    }
    return this.worker;
  }

  answered({ id, law, error }) {
    const request = this.waiting.get(id);
    this.waiting.delete(id);
    if (law) {
      this.laws.set(law.n, law);
    }
    if (request) {
      if (law) {
        request.resolve(law);
      } else {
        request.reject(new Error(error));
      }
    }
  }
}

// ---- The chart, step by step ----------------------------------------------

// How many trees have each height: [[h, count]] by height.
function countHeights(heights) {
  const counts = new Map();
  for (const h of heights) {
    counts.set(h, (counts.get(h) || 0) + 1);
  }
  return [...counts].sort((a, b) => a[0] - b[0]);
}

// The law's points worth drawing for `trees` trees: [[h, P(H = h)]].
function expectedPoints(law, trees) {
  const points = [];
  law?.probabilities.forEach((p, h) => {
    if (p * trees >= VISIBLE_TREES) {
      points.push([h, p]);
    }
  });
  return points;
}

// Tick values for 0..top: about five round steps.
function ticks(top) {
  const raw = top / 5;
  const power = 10 ** Math.floor(Math.log10(Math.max(raw, 1e-9)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || power * 10;
  const out = [0];
  while (out[out.length - 1] < top - 1e-9) {
    out.push(Math.round(out.length * step * 1e6) / 1e6);
  }
  return out;
}

// The axes: heights low..high across, trees 0..top up; xOf and yOf place them.
function chartFrame(bars, points, trees, W) {
  const heights = [...bars.map(([h]) => h), ...points.map(([h]) => h)];
  const low = heights.length ? Math.min(...heights) : 0;
  const high = heights.length ? Math.max(...heights) : 0;
  const tallest = Math.max(1, ...bars.map(([, c]) => c), ...points.map(([, p]) => p * trees));
  const yTicks = ticks(tallest * 1.08);
  const top = yTicks[yTicks.length - 1];
  const band = (W - M.left - M.right) / (high - low + 1);
  return {
    W, low, high, band, yTicks,
    xOf: (h) => M.left + (h - low + 0.5) * band,
    yOf: (c) => H - M.bottom - (c / top) * (H - M.top - M.bottom),
  };
}

function grid(frame) {
  const { W, low, high, xOf, yOf } = frame;
  const g = svg("g", { class: "grid" });
  for (const t of frame.yTicks) {
    g.append(svg("line", { x1: M.left, x2: W - M.right, y1: yOf(t), y2: yOf(t) }),
             svg("text", { x: M.left - 8, y: yOf(t) + 4, class: "tick y" }, grouped(t)));
  }
  const labelEvery = Math.ceil((high - low + 1) / Math.floor((W - M.left - M.right) / 26));
  for (let h = low; h <= high; h += labelEvery) {
    g.append(svg("text", { x: xOf(h), y: H - M.bottom + 17, class: "tick x" }, grouped(h)));
  }
  const middle = (M.top + H - M.bottom) / 2;
  g.append(svg("text", { x: (M.left + W - M.right) / 2, y: H - 6, class: "axis-title" }, "height h"),
           svg("text", { x: 14, y: middle, class: "axis-title", transform: `rotate(-90 14 ${middle})` }, "trees"));
  return g;
}

function barsOf(bars, frame, trees) {
  const { band, xOf, yOf } = frame;
  const g = svg("g", { class: "bars" });
  for (const [h, c] of bars) {
    const bar = svg("rect", {
      class: "bar", x: xOf(h) - band * 0.4, width: band * 0.8, y: yOf(c), height: yOf(0) - yOf(c),
      "data-height": h, "data-count": c,
    });
    bar.append(svg("title", {}, `height ${grouped(h)}: ${grouped(c)} of ${grouped(trees)} trees`));
    g.append(bar);
  }
  return g;
}

function lawOf(points, frame, trees) {
  const { xOf, yOf } = frame;
  const line = svg("polyline", {
    class: "law-line", points: points.map(([h, p]) => `${xOf(h)},${yOf(p * trees)}`).join(" "),
  });
  const g = svg("g", { class: "law-points" });
  for (const [h, p] of points) {
    const dot = svg("circle", { class: "law", cx: xOf(h), cy: yOf(p * trees), r: 4,
                                "data-height": h, "data-probability": p });
    dot.append(svg("title", {}, `P(H = ${grouped(h)}) = ${significant(p, 4)}: ${decimals(p * trees, 1)} of ${grouped(trees)} trees expected`));
    g.append(dot);
  }
  return [line, g];
}

// The chart of `heights` from trees of n keys, with the law where it is
// known, for a place `width` pixels wide.
export function histogramChart({ n, heights, law, lawState }, width = MAX_W) {
  const trees = heights.length;
  const bars = countHeights(heights);
  const points = expectedPoints(law, trees);
  const W = Math.round(Math.max(MIN_W, Math.min(MAX_W, width)));
  const frame = chartFrame(bars, points, trees, W);
  const chart = svg("svg", {
    class: "histogram", viewBox: `0 0 ${W} ${H}`, role: "img",
    "data-n": n, "data-trees": trees, "data-law": lawState,
    "aria-label": `Histogram of the heights of ${grouped(trees)} random trees of ${grouped(n)} keys` +
                  (points.length ? ", with the exact law of the height drawn over it" : ""),
  });
  chart.append(grid(frame), barsOf(bars, frame, trees), ...(points.length ? lawOf(points, frame, trees) : []),
               svg("line", { class: "axis", x1: M.left, x2: W - M.right, y1: frame.yOf(0), y2: frame.yOf(0) }));
  chart.style.maxWidth = width < MAX_W ? `${W}px` : "";
  return chart;
}
