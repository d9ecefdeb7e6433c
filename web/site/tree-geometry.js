// Where the tree's nodes go on the stage and how big they are drawn. A view
// {ox, oy, sx, sy} puts node i at x = ox + (i + 1/2) sx (its rank in key
// order) and y = oy + (depth - 1/2) sy. Sizes follow the scale: a chain of
// thousands still shows as a band of dots, and a few dates as large ones.

const PAD = 26;
const MAX_CELL_X = 110;
const MAX_CELL_Y = 62;
export const LABEL_FONT_PX = 11;
const LABEL_CHAR_PX = 6.4;  // a date's digits at that size, a little generous
const LABEL_GAP_PX = 6;
const EDGE_MARGIN_PX = 3;   // labels keep this far from the stage's edges

export const nodeX = (v, i) => v.ox + (i + 0.5) * v.sx;
export const nodeY = (v, s, i) => v.oy + (s.depths[i] - 0.5) * v.sy;

const clamp = (x, low, high) => Math.min(high, Math.max(low, x));

// The whole tree in a width × height stage, centred.
export function fitView(s, width, height) {
  const sx = Math.max(1e-6, Math.min((width - 2 * PAD) / s.size, MAX_CELL_X));
  const sy = Math.max(1e-6, Math.min((height - 2 * PAD) / s.height, MAX_CELL_Y));
  return { sx, sy, ox: (width - s.size * sx) / 2, oy: (height - s.height * sy) / 2 };
}

// The view v zoomed by factor about the point (px, py), kept between a
// quarter of the fitted width and nodes well apart. The rows stop growing
// once they are comfortably apart, so a wide tree zooms on across its width
// and keeps its depth on screen.
export function zoomView(v, fitted, px, py, factor) {
  const most = Math.max(1, 260 / fitted.sx);
  const zoom = clamp((v.sx / fitted.sx) * factor, 0.25, most);
  const sx = fitted.sx * zoom;
  const sy = Math.min(fitted.sy * zoom, Math.max(fitted.sy, MAX_CELL_Y));
  return { sx, sy, ox: px - (px - v.ox) * (sx / v.sx), oy: py - (py - v.oy) * (sy / v.sy) };
}

// The sizes at this scale: a node's radius, its ring (none where nodes
// crowd, as a ring then hides the dots), the edges' and the height path's
// widths.
export function scaleOf(v) {
  const r = clamp(0.36 * Math.min(v.sx, v.sy), 2, 9);
  return {
    r,
    crowded: 0.36 * Math.min(v.sx, v.sy) < 2,
    ring: r >= 4 ? 1 : 0,
    edge: clamp(0.3 * r, 1, 1.6),
    path: clamp(0.5 * r, 1.5, 4),
    line: clamp(0.3 * r, 1, 2.5),
  };
}

// The range of ranks on screen, one more on each side.
export function visibleRanks(s, v, width) {
  return {
    first: Math.max(0, Math.floor(-v.ox / v.sx) - 1),
    last: Math.min(s.size - 1, Math.ceil((width - v.ox) / v.sx) + 1),
  };
}

// The node under a point of the stage, or -1.
export function nodeAt(s, v, px, py) {
  const reach = Math.max(5, scaleOf(v).r + 2);
  const centre = Math.round((px - v.ox) / v.sx - 0.5);
  const ranks = Math.ceil(reach / v.sx) + 1;
  let best = -1;
  let bestDistance = reach * reach;
  for (let i = Math.max(0, centre - ranks); i <= Math.min(s.size - 1, centre + ranks); i++) {
    const dx = nodeX(v, i) - px;
    const dy = nodeY(v, s, i) - py;
    const d = dx * dx + dy * dy;
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Node i's label box [left, right], shifted off the stage's edges.
function labelBox(s, v, i, width) {
  const w = s.dates[i].length * LABEL_CHAR_PX;
  const left = clamp(nodeX(v, i) - w / 2, EDGE_MARGIN_PX, width - EDGE_MARGIN_PX - w);
  return [left, left + w];
}

// Whether node i's label keeps clear of its neighbours' on its row.
function labelFits(s, rows, v, i, width) {
  const [left, right] = labelBox(s, v, i, width);
  const p = rows.previousOnRow[i];
  const q = rows.nextOnRow[i];
  return (p < 0 || labelBox(s, v, p, width)[1] + LABEL_GAP_PX <= left) &&
         (q < 0 || right + LABEL_GAP_PX <= labelBox(s, v, q, width)[0]);
}

// The dates to write, where they fit: [{i, x, y, text}], x the label's
// centre and y its baseline, below the node and shifted off the stage's
// sides. None when the rows are too close for a line of text.
export function placeLabels(s, rows, v, width, height, most = Infinity) {
  const { r } = scaleOf(v);
  const labels = [];
  if (v.sy < 2 * r + LABEL_FONT_PX + LABEL_GAP_PX) {
    return labels;
  }
  const { first, last } = visibleRanks(s, v, width);
  for (let i = first; i <= last && labels.length < most; i++) {
    const y = nodeY(v, s, i);
    const x = nodeX(v, i);
    if (x < -r || x > width + r || y < -r || y > height + r || !labelFits(s, rows, v, i, width)) {
      continue;
    }
    // A date that would run past the bottom is left out, as one past the top.
    const baseline = y + r + LABEL_FONT_PX + 1;
    if (baseline + 3 > height - EDGE_MARGIN_PX || baseline - LABEL_FONT_PX < EDGE_MARGIN_PX) {
      continue;
    }
    const [left, right] = labelBox(s, v, i, width);
    labels.push({ i, x: (left + right) / 2, y: baseline, text: s.dates[i] });
  }
  return labels;
}
