// The terminal on the page and the queue of what it has still to show. The
// queue is bounded: when far more waits than anyone can read, the oldest
// waiting bytes are left off the screen and a line says how many (the run's
// transcript keeps every byte).
import { grouped } from "./format.js";
import { OutputQueue } from "./output-queue.js";

const IN_FLIGHT_BYTES = 256 * 1024;
const BACKLOG_BYTES = 4 * 1024 * 1024;
const BACKLOG_KEPT = 512 * 1024;
// The widest line the slow program writes is 84 columns: no menu line wraps.
const MIN_COLUMNS = 84;

// The terminal's colours, as style.css states them (--terminal-*).
function theme() {
  const style = getComputedStyle(document.documentElement);
  const colour = (name) => style.getPropertyValue(`--terminal-${name}`).trim();
  return { background: colour("ground"), foreground: colour("ink"), cursor: colour("cursor"),
           selectionBackground: colour("selection") };
}

const skipNote = (dropped) => `\r\n\x1b[38;2;169;180;204m[${grouped(dropped)} bytes of output are not shown here; ` +
  "Save transcript keeps them]\x1b[0m\r\n";

// The terminal needs "\r\n" where the program writes "\n"; nothing else changes.
export function withReturns(bytes) {
  let lines = 0;
  for (let i = 0; i < bytes.length; i++) {
    lines += bytes[i] === 10;
  }
  if (lines === 0) {
    return bytes;
  }
  const out = new Uint8Array(bytes.length + lines);
  for (let i = 0, j = 0; i < bytes.length; i++) {
    if (bytes[i] === 10) {
      out[j++] = 13;
    }
    out[j++] = bytes[i];
  }
  return out;
}

export class Screen {
  constructor(element) {
    this.element = element;
    this.term = new Terminal({
      convertEol: false,
      cursorBlink: true,
      fontFamily: 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
      fontSize: 12.5,
      lineHeight: 1.15,
      scrollback: 20000,
      theme: theme(),
    });
    this.fitAddon = new FitAddon.FitAddon();
    this.term.loadAddon(this.fitAddon);
    this.term.open(element);
    this.queue = new OutputQueue(BACKLOG_BYTES, BACKLOG_KEPT, skipNote);
    this.inFlight = 0;
    this.generation = 0;
    this.atLineStart = true;
    this.refit();
    new ResizeObserver(() => this.refit()).observe(element);
  }

  // As many rows as the frame holds, and as many columns, but never fewer
  // than the programs' widest line: a narrow frame scrolls sideways instead.
  refit() {
    let proposed;
    try {
      proposed = this.fitAddon.proposeDimensions();
    } catch {
      return;  // not laid out yet
    }
    if (!proposed || !Number.isFinite(proposed.cols) || !Number.isFinite(proposed.rows)) {
      return;
    }
    const cols = Math.max(MIN_COLUMNS, proposed.cols);
    const rows = Math.max(8, proposed.rows);
    if (cols !== this.term.cols || rows !== this.term.rows) {
      this.term.resize(cols, rows);
    }
  }

  // Bytes (already with "\r\n") or a string for the terminal.
  write(data) {
    const length = data.length;
    if (length === 0) {
      return;
    }
    const last = typeof data === "string" ? data.charCodeAt(length - 1) : data[length - 1];
    this.atLineStart = last === 10;
    this.queue.push(data);
    this.pump();
  }

  pump() {
    while (this.inFlight < IN_FLIGHT_BYTES && this.queue.length > 0) {
      const data = this.queue.shift();
      this.inFlight += data.length;
      const generation = this.generation;
      this.term.write(data, () => {
        if (generation === this.generation) {
          this.inFlight -= data.length;
          this.pump();
        }
      });
    }
  }

  // Whether everything written so far has reached the terminal.
  drained() {
    return this.queue.length === 0 && this.inFlight === 0;
  }

  reset() {
    this.queue.clear();
    this.inFlight = 0;
    this.generation++;
    this.atLineStart = true;
    this.term.reset();
  }

  // The page's own words, on a line of their own, in a colour of their own.
  note(text, colour = "122;208;224") {
    this.write(`${this.atLineStart ? "" : "\r\n"}\x1b[38;2;${colour}m${text}\x1b[0m\r\n`);
  }

  focus() {
    this.term.focus();
  }

  // The terminal's rows readable by a screen reader (xterm.js's
  // screen-reader mode). Turned on once the first prompt is shown: building
  // its tree would otherwise hold that prompt back by a tenth of a second.
  // Its own announcements, which read out the whole menu after every
  // command, are muted: the answer strip's live region says the answer.
  makeReadable() {
    if (!this.term.options.screenReaderMode) {
      this.term.options.screenReaderMode = true;
      this.element.querySelector(".live-region")?.setAttribute("aria-live", "off");
    }
  }
}

// The colours of the page's notes, light enough on the terminal's ground.
export const NOTE = { info: "122;208;224", quiet: "169;180;204", warn: "242;200;110", error: "255;138;128" };
