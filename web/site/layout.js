// Where the eye is: the terminal is as tall as the window allows below the
// header, keeping room under it for the answer strip, so that its prompt and
// the last answer are in view after load; it is never narrower than the
// programs' widest line; and typing brings it into view. The terminal's box
// is sized by its content (box-sizing: content-box), so that the rows the
// terminal fits to it are inside it.
import { MIN_COLUMNS } from "./screen.js";

const MIN_HEIGHT = 220;
const MAX_HEIGHT = 620;
// Room kept under the terminal for the answer strip and the stopwatch's line.
const BELOW = 200;

// The width of `columns` characters in the terminal's font, measured as
// the terminal measures its own cells.
function columnsWidth(screen, columns) {
  const context = document.createElement("canvas").getContext("2d");
  const { fontSize, fontFamily } = screen.term.options;
  context.font = `${fontSize}px ${fontFamily}`;
  return context.measureText("W".repeat(columns)).width;
}

export function keepInView(screen) {
  const element = screen.element;
  const frame = element.parentElement;
  const size = () => {
    const style = getComputedStyle(element);
    const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    const top = frame.getBoundingClientRect().top + window.scrollY;
    const height = Math.max(MIN_HEIGHT, Math.min(MAX_HEIGHT, window.innerHeight - top - BELOW));
    element.style.height = `${Math.round(height - padding)}px`;
  };
  // Padding and the terminal's scroll bar come on top of the characters.
  element.style.minWidth = `${Math.ceil(columnsWidth(screen, MIN_COLUMNS)) + 20}px`;
  if (window.matchMedia("(max-width: 700px)").matches) {
    document.getElementById("try")?.removeAttribute("open");
  }
  size();
  window.addEventListener("resize", size);
  element.addEventListener("keydown", () => frame.scrollIntoView({ block: "nearest" }));
}
