// The tree's colours: the two plain ones (a date, a date on the path that
// gives the height) and the ramp by which the slow height's evaluations are
// shown, on a log scale from once to the most any node gets.

export const COLOURS = {
  node: "#4f7cd6",
  nodeOnPath: "#f2762e",
  edge: "#9aa5bb",
  edgeOnPath: "#e0641d",
  heightLine: "#2b3242",
  ring: "#ffffff",
  evaluatedRing: "#7d6a55",
};

// Yellow to deep red: light for one evaluation, dark for the most.
export const RAMP = ["#fff3b0", "#fed976", "#feb24c", "#fd8d3c", "#fc4e2a", "#e31a1c", "#bd0026", "#800026"];

export const RAMP_GRADIENT = `linear-gradient(to right, ${RAMP.join(", ")})`;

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

// The colours a drawing uses, each once: palette[colourIndex] as "#rrggbb"
// and as a pixel (RGBA bytes in memory order) for dense canvases. Index 0 is
// a date, 1 a date on the height's path, 2 + d a date evaluated 2^d times.
export class Palette {
  constructor(mostDoublings, byEvaluations) {
    this.byEvaluations = byEvaluations;
    this.colours = [COLOURS.node, COLOURS.nodeOnPath];
    for (let d = 0; d <= mostDoublings; d++) {
      this.colours.push(evaluationColour(d, mostDoublings));
    }
    this.pixels = new Uint32Array(this.colours.map((hex) => {
      const v = parseInt(hex.slice(1), 16);
      return ((255 << 24) | ((v & 255) << 16) | (v & 0xff00) | (v >> 16)) >>> 0;
    }));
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
