// The tree's colours, read from the page's style (style.css states each
// once, as a custom property, dark mode included): the two plain ones (a
// date, a date on the path that gives the height), the edges and labels a
// canvas draws, and the ramp by which the slow height's evaluations are
// shown, on a log scale from once to the most any node gets.

// The page's custom property --name, as style.css writes it ("#rrggbb").
function styleColour(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(`--${name}`).trim();
}

// The colours a canvas draws besides the nodes, as the style has them now.
export function strokeColours() {
  return {
    edge: styleColour("tree-edge"),
    edgeOnPath: styleColour("tree-edge-on-path"),
    heightLine: styleColour("tree-height-line"),
    label: styleColour("tree-label"),
    labelHalo: styleColour("tree-label-halo"),
  };
}

// Yellow to deep red: light for one evaluation, dark for the most
// (--ramp-0, --ramp-1, … as many as the style gives).
function ramp() {
  const colours = [];
  for (let k = 0, c = styleColour("ramp-0"); c !== ""; c = styleColour(`ramp-${++k}`)) {
    colours.push(c);
  }
  return colours;
}

function mix(a, b, t) {
  const pa = parseInt(a.slice(1), 16);
  const pb = parseInt(b.slice(1), 16);
  const channel = (shift) => Math.round(((pa >> shift) & 255) * (1 - t) + ((pb >> shift) & 255) * t);
  return `#${((1 << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0)).toString(16).slice(1)}`;
}

// The colour of a node evaluated 2^doublings times, on a log scale up to 2^most.
function evaluationColour(steps, doublings, most) {
  const t = most > 0 ? doublings / most : 0;
  const at = t * (steps.length - 1);
  const i = Math.min(steps.length - 2, Math.floor(at));
  return mix(steps[i], steps[i + 1], at - i);
}

// The colours a drawing uses, each once: palette[colourIndex] as "#rrggbb"
// and as a pixel (RGBA bytes in memory order) for dense canvases. Index 0 is
// a date, 1 a date on the height's path, 2 + d a date evaluated 2^d times.
export class Palette {
  constructor(mostDoublings, byEvaluations) {
    this.byEvaluations = byEvaluations;
    this.colours = [styleColour("tree-node"), styleColour("tree-node-on-path")];
    const steps = ramp();
    for (let d = 0; d <= mostDoublings; d++) {
      this.colours.push(evaluationColour(steps, d, mostDoublings));
    }
    this.pixels = new Uint32Array(this.colours.map((hex) => {
      const v = parseInt(hex.slice(1), 16);
      return ((255 << 24) | ((v & 255) << 16) | (v & 0xff00) | (v >> 16)) >>> 0;
    }));
  }

  // The colour of a date evaluated 2^doublings times.
  evaluated(doublings) {
    return this.colours[2 + doublings];
  }

  // Node i's index into the palette.
  indexOf(s, i) {
    if (this.byEvaluations) {
      return 2 + s.doublings[i];
    }
    return s.onPath[i] ? 1 : 0;
  }

  fill(s, i) {
    return this.colours[this.indexOf(s, i)];
  }
}
