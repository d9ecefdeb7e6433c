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

export function listenGestures(element, view) {
  const pointers = new Map();  // pointerId -> {x, y}, in the element's coordinates
  let last = null;             // the pointers' midpoint and spread at the last move
  let travel = 0;              // how far the pointers went since the first came down

  const local = (event) => {
    const box = element.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };
  const gesture = () => {
    const [a, b] = pointers.values();
    return b ? { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, spread: Math.hypot(a.x - b.x, a.y - b.y) }
      : { x: a.x, y: a.y, spread: 0 };
  };

  element.addEventListener("pointerdown", (event) => {
    if (!view.active() || (event.pointerType === "mouse" && event.button !== 0)) {
      return;
    }
    pointers.set(event.pointerId, local(event));
    element.setPointerCapture(event.pointerId);
    element.classList.add("dragging");
    travel = pointers.size === 1 ? 0 : travel;
    last = gesture();
  });

  element.addEventListener("pointermove", (event) => {
    if (!pointers.has(event.pointerId)) {
      if (pointers.size === 0 && event.pointerType !== "touch") {
        const at = local(event);
        view.point(at.x, at.y);
      }
      return;
    }
    pointers.set(event.pointerId, local(event));
    const now = gesture();
    travel += Math.hypot(now.x - last.x, now.y - last.y);
    view.panBy(now.x - last.x, now.y - last.y);
    if (now.spread > 0 && last.spread > 0) {
      view.zoomAt(now.x, now.y, now.spread / last.spread);
    }
    last = now;
  });

  const lift = (event) => {
    if (!pointers.has(event.pointerId)) {
      return;
    }
    const at = pointers.get(event.pointerId);
    pointers.delete(event.pointerId);
    if (pointers.size > 0) {
      last = gesture();
      return;
    }
    element.classList.remove("dragging");
    if (event.type === "pointerup" && travel < TAP_SLOP_PX) {
      view.point(at.x, at.y);
    }
  };
  element.addEventListener("pointerup", lift);
  element.addEventListener("pointercancel", lift);
  element.addEventListener("pointerleave", () => { if (pointers.size === 0) view.leave(); });
  element.addEventListener("dblclick", () => view.refit());

  element.addEventListener("wheel", (event) => {
    if (!view.active()) {
      return;
    }
    event.preventDefault();
    const at = local(event);
    const lines = event.deltaMode === 1 ? 16 : 1;
    view.panBy(-event.deltaX * lines, 0);
    view.zoomAt(at.x, at.y, Math.exp(-event.deltaY * lines * WHEEL_RATE));
  }, { passive: false });
}
