// Where the eye is: the terminal is sized before the first paint, by the
// page's inline script beside it, so that its prompt and the last answer are
// in view after load; its box is sized by its content (box-sizing:
// content-box), so that the rows the terminal fits to it are inside it, and
// never narrower than the programs' widest line (its style says 84ch).
// Typing brings it into view.
export function keepInView(screen) {
  const frame = screen.element.parentElement;
  screen.element.addEventListener("keydown", () => frame.scrollIntoView({ block: "nearest" }));
}
