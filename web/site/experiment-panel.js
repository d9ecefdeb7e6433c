// The experiment's panel: after an E, the histogram of its 200 heights
// beside the exact law, and the figures, which say which heights each
// summarises: the mean of all 200 here, the program's own summary (as the
// program posts it: of all 200 in the fast program, of its first few in the
// slow one) and the law's.
import { element } from "./dom.js";
import { grouped } from "./format.js";
import { histogramChart, LawSource } from "./histogram.js";
import { bringIntoView } from "./into-view.js";
import { LAW_LIMIT } from "./law.js";

const fixed = (x) => x.toFixed(4);

// Mean and population standard deviation, as the programs reckon them.
function summarize(heights) {
  const mean = heights.reduce((sum, h) => sum + h, 0) / heights.length;
  const squares = heights.reduce((sum, h) => sum + (h - mean) ** 2, 0);
  return { mean, sd: Math.sqrt(squares / heights.length) };
}

// The figures in groups, each a heading over a <dl> of [term, value, id, note] rows.
function figureList(groups) {
  const figures = element("div", "figures");
  for (const { title, rows } of groups) {
    const list = element("dl");
    for (const [term, value, id, note] of rows) {
      const dd = element("dd", "", value);
      if (id) {
        dd.id = id;
      }
      if (note) {
        dd.append(" ", element("small", "", note));
      }
      const dt = element("dt");
      dt.innerHTML = term;
      list.append(dt, dd);
    }
    figures.append(element("h3", "", title), list);
  }
  return figures;
}

export class ExperimentPanel {
  // section: the experiment's <section>, holding the .experiment container.
  constructor(section) {
    this.container = section.querySelector(".experiment");
    this.laws = new LawSource();
    this.current = null;
    this.width = 0;
    // Drawn again at a new width, so that its labels keep their size.
    new ResizeObserver(() => {
      if (this.current && Math.abs(this.chartWidth() - this.width) > 8) {
        this.render();
      }
    }).observe(this.container);
    this.clear();
  }

  // The width the chart is shown at: its column's.
  chartWidth() {
    return this.container.querySelector(".histogram-main")?.clientWidth ?? this.container.clientWidth;
  }

  clear() {
    this.current = null;
    const p = element("p", "placeholder");
    p.innerHTML = "Choose <kbd>E</kbd> in the program and give a size <var>n</var>: the heights of its 200 " +
                  "random trees appear here, next to the exact law of the height.";
    this.container.replaceChildren(p);
  }

  // Draws one E: {n, heights, summary} as the program posts it
  // (web/program/PostedValue.cpp), and brings its figures into view.
  show({ n, heights, summary }) {
    const e = { n, heights: Array.from(heights), summary, law: this.laws.known(n) ?? null, error: null };
    e.lawState = e.law ? "drawn" : n <= LAW_LIMIT ? "pending" : "none";
    this.current = e;
    if (e.lawState === "pending") {
      this.laws.compute(n).then(
        (law) => this.update(e, { law, lawState: "drawn" }),
        (error) => this.update(e, { error: error.message, lawState: "none" }));
    }
    this.render();
    bringIntoView(this.container);
  }

  update(e, changes) {
    if (this.current === e) {
      Object.assign(e, changes);
      this.render();
    }
  }

  render() {
    const e = this.current;
    const main = element("div", "histogram-main");
    const side = element("div", "histogram-side");
    side.append(figureList(this.figureGroups(e)), element("p", "experiment-note", this.note(e)));
    this.container.replaceChildren(main, side);
    this.width = main.clientWidth;
    main.append(histogramChart(e, this.width), this.legend(e));
  }

  legend({ n, heights }) {
    const legend = element("div", "histogram-legend");
    legend.innerHTML =
      `<span><i class="swatch bar-swatch"></i>heights of your ${heights.length} trees</span>` +
      (n <= LAW_LIMIT ? `<span><i class="swatch law-swatch"></i>exact law: ${heights.length} × P(H<sub>n</sub> = h)</span>` : "");
    return legend;
  }

  figureGroups({ n, heights, summary, law, lawState }) {
    const all = summarize(heights);
    const trees = heights.length;
    const some = summary.trees < trees;
    const groups = [{
      title: some ? `All ${trees} trees` : `All ${trees} trees, as the program's summary`,
      rows: [["size n", grouped(n)], ["trees", grouped(trees)],
             ["mean height", fixed(all.mean), "measured-mean", `sd ${fixed(all.sd)}`]],
    }];
    if (some) {
      groups.push({
        title: `The program's summary: the first ${summary.trees} trees`,
        rows: [["mean height", summary.mean, "program-mean", `sd ${summary.sd}`]],
      });
    }
    const exact = `E[H<sub>${grouped(n)}</sub>]`;
    if (law) {
      groups.push({ title: "The exact law", rows: [[exact, fixed(law.mean), "exact-mean", `sd ${fixed(law.sd)}`]] });
    } else if (lawState === "pending") {
      groups.push({ title: "The exact law", rows: [[exact, "computing…", "exact-mean"]] });
    }
    return groups;
  }

  note({ n, error }) {
    if (n > LAW_LIMIT) {
      return `The exact law is shown up to n = ${grouped(LAW_LIMIT)}.`;
    }
    if (error) {
      return `The exact law could not be computed: ${error}`;
    }
    return "The exact law is for n distinct keys in random order. The program draws random " +
           "dates and keeps a repeated one once, which at these sizes is rare.";
  }
}
