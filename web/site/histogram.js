// The picture of an E: the 200 measured heights as a histogram, beside the
// exact law P(H_n = h) scaled to as many trees (up to n = LAW_LIMIT; the law
// comes from a worker, since a large n takes a second).
//
// The chart is <svg class="histogram" data-n data-trees data-law>, data-law
// being "pending", "drawn" or "none"; each bar is <rect class="bar"
// data-height data-count>, each point of the law <circle class="law"
// data-height data-probability>.
import { LAW_LIMIT } from "./law.js";

const SVG_NS = "http://www.w3.org/2000/svg";
const W = 720;
const H = 300;
const M = { left: 52, right: 16, top: 18, bottom: 44 };

function svg(name, attributes = {}, text) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, value);
  }
  if (text !== undefined) {
    element.textContent = text;
  }
  return element;
}

const fixed = (x, digits = 4) => x.toFixed(digits);
const grouped = (n) => n.toLocaleString("en-US");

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

export class Histogram {
  constructor(container) {
    this.container = container;
    this.worker = null;
    this.requests = 0;
    this.laws = new Map();  // n -> law, so a repeated E needs no new sum
    this.current = null;
  }

  lawWorker() {
    if (!this.worker) {
      this.worker = new Worker(new URL("law-worker.js", import.meta.url), { type: "module" });
      this.worker.onmessage = (event) => this.lawArrived(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        this.lawArrived({ id: this.requests, error: event.message || "the law could not be computed" });
      };
    }
    return this.worker;
  }

  clear() {
    this.current = null;
    this.container.replaceChildren(this.placeholder());
  }

  placeholder() {
    const p = document.createElement("p");
    p.className = "placeholder";
    p.innerHTML = "Choose <kbd>E</kbd> in the program and give a size <var>n</var>: the heights of its 200 " +
                  "random trees appear here, next to the exact law of the height.";
    return p;
  }

  show(n, heights) {
    const id = ++this.requests;
    this.current = { id, n, heights, law: null, lawState: n <= LAW_LIMIT ? "pending" : "none", error: null };
    if (n <= LAW_LIMIT) {
      if (this.laws.has(n)) {
        this.current.law = this.laws.get(n);
        this.current.lawState = "drawn";
      } else {
        this.lawWorker().postMessage({ id, n });
      }
    }
    this.render();
  }

  lawArrived({ id, law, error }) {
    if (law) {
      this.laws.set(law.n, law);
    }
    if (!this.current || this.current.id !== id) {
      return;
    }
    if (error) {
      this.current.lawState = "none";
      this.current.error = error;
    } else {
      this.current.law = law;
      this.current.lawState = "drawn";
    }
    this.render();
  }

  render() {
    const { n, heights, law, lawState, error } = this.current;
    const trees = heights.length;
    const counts = new Map();
    let sum = 0;
    let low = Infinity;
    let high = -Infinity;
    for (const h of heights) {
      counts.set(h, (counts.get(h) || 0) + 1);
      sum += h;
      low = Math.min(low, h);
      high = Math.max(high, h);
    }
    const mean = trees ? sum / trees : NaN;
    let variance = 0;
    for (const h of heights) {
      variance += (h - mean) ** 2;
    }
    const sd = trees ? Math.sqrt(variance / trees) : NaN;

    // The law is drawn where it expects a visible share of a tree.
    const expected = [];
    if (law) {
      law.probabilities.forEach((p, h) => {
        if (p * trees >= 0.02) {
          expected.push([h, p]);
          low = Math.min(low, h);
          high = Math.max(high, h);
        }
      });
    }
    if (!Number.isFinite(low)) {
      low = high = 0;
    }
    let top = 1;
    for (const c of counts.values()) {
      top = Math.max(top, c);
    }
    for (const [, p] of expected) {
      top = Math.max(top, p * trees);
    }
    const yTicks = ticks(top * 1.08);
    top = yTicks[yTicks.length - 1];

    const span = high - low + 1;
    const band = (W - M.left - M.right) / span;
    const xOf = (h) => M.left + (h - low + 0.5) * band;
    const yOf = (c) => H - M.bottom - (c / top) * (H - M.top - M.bottom);

    const chart = svg("svg", {
      class: "histogram", viewBox: `0 0 ${W} ${H}`, role: "img",
      "data-n": n, "data-trees": trees, "data-law": lawState,
      "aria-label": `Histogram of the heights of ${trees} random trees of ${grouped(n)} keys` +
                    (law ? ", with the exact law of the height drawn over it" : ""),
    });
    const grid = svg("g", { class: "grid" });
    for (const t of yTicks) {
      grid.append(svg("line", { x1: M.left, x2: W - M.right, y1: yOf(t), y2: yOf(t) }),
                  svg("text", { x: M.left - 8, y: yOf(t) + 4, class: "tick y" }, grouped(t)));
    }
    const labelEvery = Math.ceil(span / 24);
    for (let h = low; h <= high; h++) {
      if ((h - low) % labelEvery === 0) {
        grid.append(svg("text", { x: xOf(h), y: H - M.bottom + 17, class: "tick x" }, String(h)));
      }
    }
    grid.append(svg("text", { x: (M.left + W - M.right) / 2, y: H - 6, class: "axis-title" }, "height h"),
                svg("text", { x: 14, y: (M.top + H - M.bottom) / 2, class: "axis-title",
                              transform: `rotate(-90 14 ${(M.top + H - M.bottom) / 2})` }, "trees"));
    const bars = svg("g", { class: "bars" });
    for (const [h, c] of [...counts].sort((a, b) => a[0] - b[0])) {
      const bar = svg("rect", {
        class: "bar", x: xOf(h) - band * 0.4, width: band * 0.8, y: yOf(c), height: yOf(0) - yOf(c),
        "data-height": h, "data-count": c,
      });
      bar.append(svg("title", {}, `height ${h}: ${c} of ${trees} trees`));
      bars.append(bar);
    }
    chart.append(grid, bars);
    if (expected.length) {
      const line = svg("polyline", {
        class: "law-line", points: expected.map(([h, p]) => `${xOf(h)},${yOf(p * trees)}`).join(" "),
      });
      const points = svg("g", { class: "law-points" });
      for (const [h, p] of expected) {
        const dot = svg("circle", { class: "law", cx: xOf(h), cy: yOf(p * trees), r: 4,
                                    "data-height": h, "data-probability": p });
        dot.append(svg("title", {}, `P(H = ${h}) = ${p.toPrecision(4)}: ${(p * trees).toFixed(1)} of ${trees} trees expected`));
        points.append(dot);
      }
      chart.append(line, points);
    }
    chart.append(svg("line", { class: "axis", x1: M.left, x2: W - M.right, y1: yOf(0), y2: yOf(0) }));

    const legend = document.createElement("div");
    legend.className = "histogram-legend";
    legend.innerHTML =
      `<span><i class="swatch bar-swatch"></i>heights of your ${trees} trees</span>` +
      (n <= LAW_LIMIT ? `<span><i class="swatch law-swatch"></i>exact law: ${trees} × P(H<sub>n</sub> = h)</span>` : "");

    const figures = document.createElement("dl");
    figures.className = "figures";
    const figure = (term, value, id, note) => {
      const dt = document.createElement("dt");
      dt.innerHTML = term;
      const dd = document.createElement("dd");
      if (id) {
        dd.id = id;
      }
      dd.textContent = value;
      if (note) {
        const small = document.createElement("small");
        small.textContent = note;
        dd.append(" ", small);
      }
      figures.append(dt, dd);
    };
    figure("size n", grouped(n));
    figure("trees", grouped(trees));
    figure("measured mean", fixed(mean), "measured-mean", `sd ${fixed(sd)}`);
    if (law) {
      figure(`E[H<sub>${grouped(n)}</sub>]`, fixed(law.mean), "exact-mean", `sd ${fixed(law.sd)}`);
    } else if (lawState === "pending") {
      figure(`E[H<sub>${grouped(n)}</sub>]`, "computing…", "exact-mean");
    }
    const note = document.createElement("p");
    note.className = "note";
    if (n > LAW_LIMIT) {
      note.textContent = `The exact law is shown up to n = ${grouped(LAW_LIMIT)}.`;
    } else if (error) {
      note.textContent = `The exact law could not be computed: ${error}`;
    } else {
      note.textContent = "The exact law is for n distinct keys in random order. The program draws random " +
                         "dates and keeps a repeated one once, which at these sizes is rare.";
    }
    const side = document.createElement("div");
    side.className = "histogram-side";
    side.append(figures, note);
    const main = document.createElement("div");
    main.className = "histogram-main";
    main.append(chart, legend);
    this.container.replaceChildren(main, side);
  }
}
