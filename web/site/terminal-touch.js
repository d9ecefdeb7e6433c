// A finger on the terminal: a vertical drag scrolls its history, as a wheel
// does, and a sideways one scrolls its frame across the 84 columns a phone
// cannot show at once; neither scrolls the page. The terminal library takes
// touch moves for itself (it cancels them), so both are done here, the
// drag's direction settled once it has gone a few pixels; its style
// (touch-action: pinch-zoom) leaves the browser only the pinch.
const SETTLE_PX = 6;

export function scrollByDrag(screen) {
  const element = screen.element;
  const frame = element.parentElement;
  let drag = null;  // {id, x, y, from, axis, carry}: the finger, its last place, where it began, its direction
  const rowHeight = () => element.querySelector(".xterm-rows > div")?.getBoundingClientRect().height || 16;
  element.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch" && drag === null) {
      drag = { id: event.pointerId, x: event.clientX, y: event.clientY, from: [event.clientX, event.clientY],
               axis: null, carry: 0 };
    }
  });
  element.addEventListener("pointermove", (event) => {
    if (drag === null || event.pointerId !== drag.id) {
      return;
    }
    if (drag.axis === null) {
      const dx = event.clientX - drag.from[0];
      const dy = event.clientY - drag.from[1];
      if (Math.hypot(dx, dy) < SETTLE_PX) {
        return;
      }
      drag.axis = Math.abs(dx) > Math.abs(dy) ? "x" : "y";
    }
    if (drag.axis === "x") {
      frame.scrollLeft -= event.clientX - drag.x;
    } else {
      const moved = drag.carry + (drag.y - event.clientY);
      const rows = Math.trunc(moved / rowHeight());
      if (rows !== 0) {
        screen.term.scrollLines(rows);
      }
      drag.carry = moved - rows * rowHeight();
    }
    drag.x = event.clientX;
    drag.y = event.clientY;
  });
  const lift = (event) => {
    if (drag !== null && event.pointerId === drag.id) {
      drag = null;
    }
  };
  element.addEventListener("pointerup", lift);
  element.addEventListener("pointercancel", lift);
}
