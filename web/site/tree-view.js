// The tree's stage: draws a snapshot (an SVG up to SVG_LIMIT nodes, a canvas
// beyond) through a view that zooms and pans, and lets every node say its
// date: on hover, on a tap, and from the keyboard, where the arrow keys move
// a focused node (left and right in key order, up to the parent, down to a
// child) and a live region reads it out. + and − zoom, 0 fits again, as do
// the stage's buttons. The stage's data-zoom says how far the view is zoomed
// from the fitted one ("1.000" fitted).
import { element } from "./dom.js";
import { datesText, grouped, timesText } from "./format.js";
import { rowsOf } from "./snapshot.js";
import { CanvasDrawing } from "./tree-canvas.js";
import { Palette } from "./tree-colours.js";
import { fitView, nodeAt, nodeX, nodeY, scaleOf, zoomView } from "./tree-geometry.js";
import { listenGestures } from "./tree-gestures.js";
import { SVG_LIMIT, SvgDrawing } from "./tree-svg.js";

const BUTTON_ZOOM = 1.6;
const KEY_ZOOM = 1.25;
const FOCUS_MARGIN_PX = 24;  // a focused node closer to the edge than this is brought in

// A part of the stage hidden until it has something to show.
function hiddenPart(className) {
  const e = element("div", className);
  e.hidden = true;
  return e;
}

export class TreeView {
  // stage: the .tree-stage element. It holds .tree-drawing (the focusable
  // surface the drawing goes in, in a box of its own), .tree-announce (a
  // live region) and the buttons [data-view="fit" | "zoom-in" | "zoom-out"].
  constructor(stage) {
    this.stage = stage;
    this.surface = stage.querySelector(".tree-drawing");
    this.announcer = stage.querySelector(".tree-announce");
    this.tooltip = hiddenPart("tree-tooltip");
    this.ring = hiddenPart("tree-focus-ring");
    this.surface.parentElement.append(this.tooltip, this.ring);
    this.snapshot = null;
    this.drawing = null;
    this.view = null;      // null: fit at the next drawing
    this.fitted = true;    // the view is the fitted one, and follows the stage's size
    this.frame = 0;
    this.timer = 0;
    this.focused = -1;     // the node the keyboard is on
    this.focusShown = false;
    this.byEvaluations = false;
    listenGestures(this.surface, this);
    this.listenKeys();
    this.listenButtons();
    new ResizeObserver(() => {
      if (this.fitted) {
        this.view = null;
      }
      this.schedule();
    }).observe(this.surface.parentElement);
  }

  clear() {
    this.show(null, false);
  }

  // Draws snapshot (null: nothing), coloured by evaluations or not, with a
  // watch's marks on it (tree-svg.js), if any.
  show(snapshot, byEvaluations, marks = null) {
    const old = this.snapshot;
    const s = snapshot && snapshot.size > 0 ? snapshot : null;
    this.snapshot = s;
    // The view stays while the tree keeps its size and height (a D, S or H),
    // so a zoomed-in look survives them; anything else fits it anew.
    if (!s || !old || old.size !== s.size || old.height !== s.height) {
      this.view = null;
      this.fitted = true;
      this.focused = -1;
    }
    this.drawing?.remove();
    this.drawing = null;
    this.byEvaluations = byEvaluations;
    if (s) {
      this.rows = rowsOf(s);
      const palette = new Palette(s.mostDoublings, byEvaluations);
      const Drawing = s.size <= SVG_LIMIT ? SvgDrawing : CanvasDrawing;
      this.drawing = new Drawing(this.surface, s, this.rows, palette, this.describe());
      this.drawing.mark?.(marks);
    }
    this.stage.classList.toggle("empty", !s);
    this.surface.tabIndex = s ? 0 : -1;
    this.surface.setAttribute("aria-label", s ? `The tree's drawing: ${this.describe()}` : "The tree is empty");
    if (!s) {
      this.tooltip.hidden = true;
      this.ring.hidden = true;
    }
    this.schedule();
  }

  // A watch's next marks on the tree drawn.
  mark(marks) {
    this.drawing?.mark?.(marks);
  }

  describe() {
    const s = this.snapshot;
    return `binary search tree of ${datesText(s.size)}, height ${grouped(s.height)}; ` +
      (this.byEvaluations ? "each date coloured by how often the slow height evaluates it"
        : "the dates on the path that gives the height highlighted");
  }

  // True while a drawing is due.
  pending() {
    return this.frame !== 0;
  }

  size() {
    return { width: this.surface.clientWidth, height: this.surface.clientHeight };
  }

  fittedView() {
    const { width, height } = this.size();
    return fitView(this.snapshot, width, height);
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

  draw() {
    if (!this.snapshot) {
      return;
    }
    const { width, height } = this.size();
    if (!this.view) {
      this.view = fitView(this.snapshot, width, height);
    }
    this.drawing.draw(this.view, width, height);
    this.stage.dataset.zoom = (this.view.sx / this.fittedView().sx).toFixed(3);
    if (this.focusShown && this.focused >= 0) {
      this.showFocus();
    }
  }

  // ---- What the gestures and keys ask for ----------------------------------

  active() {
    return Boolean(this.snapshot && this.view);
  }

  panBy(dx, dy) {
    if (dx === 0 && dy === 0) {
      return;
    }
    this.view = { ...this.view, ox: this.view.ox + dx, oy: this.view.oy + dy };
    this.moved();
  }

  zoomAt(x, y, factor) {
    this.view = zoomView(this.view, this.fittedView(), x, y, factor);
    this.moved();
  }

  // Zooms about the focused node if the keyboard is on one, else the middle.
  zoomBy(factor) {
    if (!this.active()) {
      return;
    }
    const { width, height } = this.size();
    const on = this.focusShown && this.focused >= 0;
    this.zoomAt(on ? nodeX(this.view, this.focused) : width / 2,
                on ? nodeY(this.view, this.snapshot, this.focused) : height / 2, factor);
  }

  moved() {
    this.fitted = false;
    if (!this.focusShown) {
      this.tooltip.hidden = true;
    }
    this.schedule();
  }

  refit() {
    this.view = null;
    this.fitted = true;
    this.schedule();
  }

  point(x, y) {
    const i = this.active() ? nodeAt(this.snapshot, this.view, x, y) : -1;
    if (i >= 0) {
      this.showTooltip(i, x, y);
    } else if (!this.focusShown) {
      this.tooltip.hidden = true;
    }
  }

  // The keyboard's node again, if it is still on one: a new tree takes it off.
  leave() {
    if (this.focusShown && this.focused >= 0) {
      this.showFocus();
    } else {
      this.tooltip.hidden = true;
    }
  }

  // ---- The keyboard -------------------------------------------------------

  listenKeys() {
    this.surface.addEventListener("keydown", (event) => {
      if (!this.active() || event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      const action = this.keyAction(event.key);
      if (action) {
        event.preventDefault();
        action();
      }
    });
    // Focus by Tab shows where the keys start; focus by a click does not.
    this.surface.addEventListener("focus", () => {
      if (this.active() && this.surface.matches(":focus-visible")) {
        this.moveFocus(this.focused >= 0 ? this.focused : this.snapshot.root);
      }
    });
    this.surface.addEventListener("blur", () => {
      this.focusShown = false;
      this.ring.hidden = true;
      this.tooltip.hidden = true;
    });
  }

  keyAction(key) {
    const s = this.snapshot;
    const { lefts, rights, root, path } = s;
    const at = this.focused >= 0 && this.focusShown ? this.focused : -1;
    const go = (i) => () => this.moveFocus(at < 0 ? root : i);
    const or = (i, otherwise) => (i >= 0 ? i : otherwise);
    switch (key) {
      case "ArrowLeft": return go(Math.max(0, at - 1));
      case "ArrowRight": return go(Math.min(s.size - 1, at + 1));
      case "ArrowUp": return go(or(s.parents[at], at));
      case "ArrowDown": return go(or(lefts[at], or(rights[at], at)));
      case "Home": return () => this.moveFocus(root);
      case "End": return () => this.moveFocus(path[path.length - 1]);
      case "+": case "=": return () => this.zoomBy(KEY_ZOOM);
      case "-": case "_": case "−": return () => this.zoomBy(1 / KEY_ZOOM);
      case "0": return () => this.refit();
      default: return null;
    }
  }

  // Puts the keyboard on node i, brings it on screen and reads it out.
  moveFocus(i) {
    this.focused = i;
    this.focusShown = true;
    const { width, height } = this.size();
    const x = nodeX(this.view, i);
    const y = nodeY(this.view, this.snapshot, i);
    const outside = (p, end) => p < FOCUS_MARGIN_PX || p > end - FOCUS_MARGIN_PX;
    if (outside(x, width) || outside(y, height)) {
      this.panBy(outside(x, width) ? width / 2 - x : 0, outside(y, height) ? height / 2 - y : 0);
    }
    this.announcer.textContent = this.nodeText(i).join(", ");
    this.showFocus();
  }

  showFocus() {
    const i = this.focused;
    const x = nodeX(this.view, i);
    const y = nodeY(this.view, this.snapshot, i);
    const side = 2 * scaleOf(this.view).r + 8;
    Object.assign(this.ring.style, { left: `${x - side / 2}px`, top: `${y - side / 2}px`,
                                     width: `${side}px`, height: `${side}px` });
    this.ring.hidden = false;
    this.showTooltip(i, x, y);
  }

  // ---- What a node says ---------------------------------------------------

  nodeText(i) {
    const s = this.snapshot;
    const depth = `depth ${grouped(s.depths[i])} of ${grouped(s.height)}`;
    const lines = [s.dates[i], `${depth}${s.onPath[i] ? ", on the height's path" : ""}`];
    if (this.byEvaluations) {
      lines.push(`the slow height evaluates it ${timesText(s.doublings[i])}`);
    }
    return lines;
  }

  showTooltip(i, x, y) {
    const [date, ...rest] = this.nodeText(i);
    this.tooltip.replaceChildren(element("strong", "", date), ...rest.flatMap((line) => [element("br"), line]));
    this.tooltip.hidden = false;
    const { width, height } = this.size();
    const tw = this.tooltip.offsetWidth;
    const th = this.tooltip.offsetHeight;
    const above = y - th - 14;
    this.tooltip.style.left = `${Math.min(width - tw - 6, Math.max(6, x + 12))}px`;
    this.tooltip.style.top = `${above >= 6 ? above : Math.min(height - th - 6, y + 14)}px`;
  }

  listenButtons() {
    const on = (name, action) => this.stage.querySelector(`[data-view="${name}"]`)?.addEventListener("click", action);
    on("fit", () => this.refit());
    on("zoom-in", () => this.zoomBy(BUTTON_ZOOM));
    on("zoom-out", () => this.zoomBy(1 / BUTTON_ZOOM));
  }
}
