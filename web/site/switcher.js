// The choice a switch of program asks for when the tree holds dates:
// carry them into the other program (typed into it as I commands, so that
// they are its own input), start it empty, or stay. Its dialog is in the
// page (#switch-dialog); what is chosen is said, never done silently.
import { datesText } from "./format.js";

export class Switcher {
  constructor(dialog) {
    this.dialog = dialog;
    this.text = dialog.querySelector(".switch-text");
    this.answer = null;
    dialog.addEventListener("close", () => {
      this.answer?.(["carry", "empty"].includes(dialog.returnValue) ? dialog.returnValue : null);
      this.answer = null;
    });
  }

  // Resolves "carry", "empty" or null (stay).
  ask(from, to, size) {
    this.text.textContent = `The ${from} program's tree holds ${datesText(size)}. ` +
      `Carry ${size === 1 ? "it" : "them"} into the ${to} program, typed in as I commands?`;
    this.dialog.returnValue = "";
    this.dialog.showModal();
    this.dialog.querySelector('button[value="carry"]').focus();
    return new Promise((resolve) => { this.answer = resolve; });
  }
}

// The program's input that rebuilds the tree of a snapshot: its dates as I
// commands, parents before children (by depth), which gives the same shape.
export function insertsFor(s) {
  const order = Array.from({ length: s.size }, (_, i) => i).sort((a, b) => s.depths[a] - s.depths[b] || a - b);
  return order.map((i) => {
    const [m, d, y] = s.dates[i].split("/");
    return `i\n${m}\n${d}\n${y}\n`;
  }).join("");
}

