// Mouse, pen and touch on the tree's drawing: the wheel zooms, one pointer
// pans, two pinch (zoom about their midpoint and pan with it), a double click
// fits the tree again, hovering or tapping a node shows its date. Only the
// drawing listens, so the buttons over it keep their clicks and a swipe
// beside it scrolls the page.
//
// `view` is asked: active(), panBy(dx, dy), zoomAt(x, y, factor), refit(),
// point(x, y) (the pointer is over (x, y): show what is there) and leave().

const WHEEL_RATE = 0.0018;  // zoom factor e^(-rate) per pixel of wheel
const TAP_SLOP_PX = 6;

class Gestures {
  constructor(element, view) {
    this.element = element;
    this.view = view;
    this.pointers = new Map();  // pointerId -> {x, y}, in the element's coordinates
    this.last = null;           // the pointers' midpoint and spread at the last move
    this.travel = 0;            // how far the pointers went since the first came down
    element.addEventListener("pointerdown", (event) => this.down(event));
    element.addEventListener("pointermove", (event) => this.move(event));
    element.addEventListener("pointerup", (event) => this.lift(event));
    element.addEventListener("pointercancel", (event) => this.lift(event));
    // A finger lifted leaves too: what its tap showed stays.
    element.addEventListener("pointerleave", (event) => {
      if (this.pointers.size === 0 && event.pointerType !== "touch") {
        view.leave();
      }
    });
    element.addEventListener("dblclick", () => view.refit());
    element.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
  }

  local(event) {
    const box = this.element.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  }

  gesture() {
    const [a, b] = this.pointers.values();
    return b ? { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, spread: Math.hypot(a.x - b.x, a.y - b.y) }
      : { x: a.x, y: a.y, spread: 0 };
  }

  down(event) {
    if (!this.view.active() || (event.pointerType === "mouse" && event.button !== 0)) {
      return;
    }
    this.pointers.set(event.pointerId, this.local(event));
    this.element.setPointerCapture(event.pointerId);
    this.element.classList.add("dragging");
    this.travel = this.pointers.size === 1 ? 0 : this.travel;
    this.last = this.gesture();
  }

  move(event) {
    if (!this.pointers.has(event.pointerId)) {
      if (this.pointers.size === 0 && event.pointerType !== "touch") {
        const at = this.local(event);
        this.view.point(at.x, at.y);
      }
      return;
    }
    this.pointers.set(event.pointerId, this.local(event));
    const now = this.gesture();
    const last = this.last;
    this.travel += Math.hypot(now.x - last.x, now.y - last.y);
    this.view.panBy(now.x - last.x, now.y - last.y);
    if (now.spread > 0 && last.spread > 0) {
      this.view.zoomAt(now.x, now.y, now.spread / last.spread);
    }
    this.last = now;
  }

  // A pointer lifted: the gesture goes on with the others, or ends; a
  // pointer that barely moved was a tap.
  lift(event) {
    const at = this.pointers.get(event.pointerId);
    if (!at) {
      return;
    }
    this.pointers.delete(event.pointerId);
    if (this.pointers.size > 0) {
      this.last = this.gesture();
      return;
    }
    this.element.classList.remove("dragging");
    if (event.type === "pointerup" && this.travel < TAP_SLOP_PX) {
      this.view.point(at.x, at.y);
    }
  }

  wheel(event) {
    if (!this.view.active()) {
      return;
    }
    event.preventDefault();
    const at = this.local(event);
    const lines = event.deltaMode === 1 ? 16 : 1;
    this.view.panBy(-event.deltaX * lines, 0);
    this.view.zoomAt(at.x, at.y, Math.exp(-event.deltaY * lines * WHEEL_RATE));
  }
}

export function listenGestures(element, view) {
  return new Gestures(element, view);
}
