// Printing: the session as the terminal showed it, whole (up to its last
// PRINTED_LINES lines), in black, in place of the terminal, whose screen
// holds only its last rows. Filled just before the page prints.
import { grouped } from "./format.js";

const PRINTED_LINES = 5000;
const decoder = new TextDecoder("latin1");

export function printSession(pre, session) {
  window.addEventListener("beforeprint", () => {
    const lines = decoder.decode(session()).split("\n");
    const cut = Math.max(0, lines.length - PRINTED_LINES);
    pre.textContent = (cut > 0 ? `[the first ${grouped(cut)} lines are in Save session]\n` : "") +
      lines.slice(cut).join("\n");
  });
  window.addEventListener("afterprint", () => { pre.textContent = ""; });
}
