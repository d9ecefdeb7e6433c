// The program's answer to each command, apart from the menu it reprints
// after every one: read from the program's own bytes (the menu is what it
// wrote before its first prompt), shown in a strip under the terminal and
// read out, without the menu, by the strip's own live region. While a
// command asks for more (a date's month) the strip shows it so far. Where
// the terminal is being used, the strip is brought into view.
import { grouped } from "./format.js";
import { bringIntoView } from "./into-view.js";

const PROMPT = "Your choice is: ";
const KEPT_CHARS = 64 * 1024;  // of one answer; a longer one keeps its end
const SHOWN_LINES = 400;
const SPOKEN_LINES = 12;

const decoder = new TextDecoder("latin1");

function countLines(text, end) {
  let lines = 0;
  for (let i = text.indexOf("\n"); i >= 0 && i < end; i = text.indexOf("\n", i + 1)) {
    lines++;
  }
  return lines;
}

// The lines worth showing: no empty ones at the ends, no runs of them inside.
function linesOf(text) {
  const lines = text.replace(/\t/g, "    ").split("\n").map((l) => l.trimEnd())
    .filter((line, i, all) => line !== "" || (i > 0 && all[i - 1] !== ""));
  while (lines.length > 1 && lines[0] === "") {
    lines.shift();
  }
  while (lines.length > 1 && lines.at(-1) === "") {
    lines.pop();
  }
  return lines;
}

export class Answer {
  // strip: the <section> holding .answer-title, .answer-text (a <pre>) and
  // .answer-spoken (a live region).
  constructor(strip) {
    this.strip = strip;
    this.title = strip.querySelector(".answer-title");
    this.text = strip.querySelector(".answer-text");
    this.spoken = strip.querySelector(".answer-spoken");
    this.reset();
  }

  reset() {
    this.menu = null;      // the menu, once the first prompt came
    this.stretch = "";     // what the program wrote since its last prompt
    this.skipped = 0;      // lines of the stretch no longer kept
    this.letter = null;    // the command the stretch answers, once known
    this.show("The answer", ["The program's answer to each command shows here, without the menu."], false);
    this.spoken.textContent = "";
  }

  // The program's own bytes, as it wrote them (no echo).
  write(bytes) {
    let text = this.stretch + decoder.decode(bytes);
    for (let at = text.indexOf(PROMPT); at >= 0; at = text.indexOf(PROMPT)) {
      this.finish(text.slice(0, at));
      text = text.slice(at + PROMPT.length);
    }
    if (text.length > KEPT_CHARS) {
      const cut = text.length - KEPT_CHARS;
      this.skipped += countLines(text, cut);
      text = text.slice(cut);
    }
    this.stretch = text;
  }

  // Whether the program's last words were its menu's prompt: a new command may be typed.
  atMenu() {
    return this.menu !== null && this.stretch === "";
  }

  // The command that the stretch answers (its letter as the menu writes it).
  commandDone(letter) {
    this.letter = letter;
  }

  // The program waits for input: in the middle of a command, what it has
  // asked so far.
  waits() {
    if (this.menu !== null && this.stretch.trim() !== "") {
      const lines = linesOf(this.stretch);
      this.show("The program asks", lines, this.skipped > 0);
      this.spoken.textContent = lines.at(-1);
    }
  }

  // The program ended: what it wrote since its last prompt is its last answer.
  ended() {
    if (this.stretch !== "") {
      this.finish(this.stretch);
      this.stretch = "";
    }
  }

  finish(text) {
    if (this.menu === null) {
      this.menu = text;
      return;
    }
    const answer = text.endsWith(this.menu) ? text.slice(0, text.length - this.menu.length) : text;
    const lines = linesOf(answer);
    const skipped = this.skipped;
    this.show(this.titleText(), lines, skipped > 0);
    this.spoken.textContent = this.speech(lines, skipped);
    this.skipped = 0;
    this.letter = null;
  }

  titleText() {
    return this.letter ? `The answer to ${this.letter}` : "The last answer";
  }

  show(title, lines, cut) {
    const shown = lines.length > SHOWN_LINES || cut ? lines.slice(-SHOWN_LINES) : lines;
    const before = lines.length - shown.length;
    this.title.textContent = title;
    this.text.textContent = (cut || before > 0 ? "[earlier lines: in the terminal and the transcript]\n" : "") +
      shown.join("\n");
    this.strip.dataset.lines = String(lines.length);
    // A long answer shows its end, as the terminal does.
    this.text.scrollTop = shown.length > 1 ? this.text.scrollHeight : 0;
    if (this.strip.parentElement.contains(document.activeElement)) {
      bringIntoView(this.strip);
    }
  }

  speech(lines, skipped) {
    const total = lines.length + skipped;
    if (total <= SPOKEN_LINES) {
      return lines.join("\n");
    }
    return `${skipped ? "" : `${lines[0]} … `}${grouped(total)} lines in all; the last: ${lines.at(-1)}`;
  }
}
