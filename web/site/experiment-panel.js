// The experiment's panel: after an E, the histogram of its 200 heights
// beside the exact law, and the figures, which say which heights each
// summarises: the mean of all 200 here, the program's own summary (as the
// program posts it: of all 200 in the fast program, of its first few in the
// slow one) and the law's.
import { composed, element, keyEntry } from "./dom.js";
import { decimals, grouped } from "./format.js";
import { histogramChart, LawSource } from "./histogram.js";
import { bringIntoView } from "./into-view.js";
import { LAW_LIMIT } from "./law.js";

const fixed = (x) => decimals(x, 4);
// How many random trees E builds, as the build wrote it into the page.
const experimentTrees = () => document.querySelector('[data-fact="experiment-trees"]')?.textContent ?? "";

// Mean and population standard deviation, as the programs reckon them.
function summarize(heights) {
  const mean = heights.reduce((sum, h) => sum + h, 0) / heights.length;
  const squares = heights.reduce((sum, h) => sum + (h - mean) ** 2, 0);
  return { mean, sd: Math.sqrt(squares / heights.length) };
}

// The figures in groups, each a heading over a <dl> of [term, value, id, note]
// rows; a term is text, or text and elements in turn.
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
      list.append(composed("dt", "", ...[term].flat()), dd);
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
    this.container.replaceChildren(composed("p", "placeholder", "Choose ", element("kbd", "", "E"),
      " in the program and give a size ", element("var", "", "n"),
      `: the heights of its ${experimentTrees()} random trees appear here, next to the exact law of the height.`));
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
    const trees = grouped(heights.length);
    return composed("div", "histogram-legend", keyEntry("swatch bar-swatch", `heights of your ${trees} trees`),
      ...(n <= LAW_LIMIT ? [keyEntry("swatch law-swatch", `exact law: ${trees} × P(H`, element("sub", "", "n"), " = h)")] : []));
  }

  figureGroups({ n, heights, summary, law, lawState }) {
    const all = summarize(heights);
    const trees = heights.length;
    const some = summary.trees < trees;
    const groups = [{
      title: some ? `All ${grouped(trees)} trees` : `All ${grouped(trees)} trees, as the program's summary`,
      rows: [["size n", grouped(n)], ["trees", grouped(trees)],
             ["mean height", fixed(all.mean), "measured-mean", `sd ${fixed(all.sd)}`]],
    }];
    if (some) {
      groups.push({
        title: `The program's summary: the first ${grouped(summary.trees)} trees`,
        rows: [["mean height", summary.mean, "program-mean", `sd ${summary.sd}`]],
      });
    }
    const exact = ["E[H", element("sub", "", grouped(n)), "]"];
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
