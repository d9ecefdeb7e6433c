// A finger on the terminal: a vertical drag scrolls its history, as a
// wheel does, and never the page; a sideways drag is left to the frame,
// which scrolls the 84 columns a phone cannot show at once. The terminal's
// style (touch-action: pan-x) leaves vertical moves to this.
export function scrollByDrag(screen) {
  const element = screen.element;
  let last = null;  // {id, y, carry}: the finger that scrolls and the part of a row not yet scrolled
  const rowHeight = () => element.querySelector(".xterm-rows > div")?.getBoundingClientRect().height || 16;
  element.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch" && last === null) {
      last = { id: event.pointerId, y: event.clientY, carry: 0 };
    }
  });
  element.addEventListener("pointermove", (event) => {
    if (last === null || event.pointerId !== last.id) {
      return;
    }
    const moved = last.carry + (last.y - event.clientY);
    const rows = Math.trunc(moved / rowHeight());
    if (rows !== 0) {
      screen.term.scrollLines(rows);
    }
    last.carry = moved - rows * rowHeight();
    last.y = event.clientY;
  });
  const lift = (event) => {
    if (last !== null && event.pointerId === last.id) {
      last = null;
    }
  };
  element.addEventListener("pointerup", lift);
  element.addEventListener("pointercancel", lift);
}
