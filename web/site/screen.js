// The terminal on the page and the queue of what it has still to show. The
// queue is bounded: when far more waits than anyone can read, the oldest
// waiting bytes are left off the screen and a line says how many (the run's
// transcript keeps every byte).
import { element } from "./dom.js";
import { grouped } from "./format.js";
import { OutputQueue } from "./output-queue.js";

const IN_FLIGHT_BYTES = 256 * 1024;
const BACKLOG_BYTES = 4 * 1024 * 1024;
const BACKLOG_KEPT = 512 * 1024;
// The widest line the slow program writes is 84 columns: no menu line wraps.
const MIN_COLUMNS = 84;
const FONT = 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';
const FONT_PX = 12.5;
// Presenting, the text is as large as the frame holds 84 columns, within these.
const PRESENTED_PX = { least: 18, most: 32 };

// A character's width in the terminal's font, as a share of the font's size.
function characterWidth() {
  const probe = element("span");
  probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:100px ${FONT}`;
  probe.textContent = "0".repeat(20);
  document.body.append(probe);
  const width = probe.getBoundingClientRect().width / 2000;
  probe.remove();
  return width || 0.6;
}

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
    this.presenting = false;
    this.term = new Terminal({
      convertEol: false,
      cursorBlink: true,
      fontFamily: FONT,
      fontSize: FONT_PX,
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

  // Presentation mode: text as large as the frame allows.
  present(on) {
    this.presenting = on;
    this.refit();
  }

  fontSize() {
    if (!this.presenting) {
      return FONT_PX;
    }
    const style = getComputedStyle(this.element);
    const width = this.element.parentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 4;
    this.ratio ??= characterWidth();
    const fits = Math.floor(width / (MIN_COLUMNS * this.ratio));
    return Math.max(PRESENTED_PX.least, Math.min(PRESENTED_PX.most, fits));
  }

  // As many rows as the frame holds, and as many columns, but never fewer
  // than the programs' widest line: a narrow frame scrolls sideways instead.
  // The rows are counted by the height a row takes on screen, which may
  // differ from the font's cell by a fraction of a pixel, so that the last
  // one is never cut off at the box's edge.
  refit() {
    const size = this.fontSize();
    if (size !== this.term.options.fontSize) {
      this.term.options.fontSize = size;
      this.element.style.fontSize = `${size}px`;
      // The rows take their new height when next drawn: count them again then.
      requestAnimationFrame(() => this.refit());
    }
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
    const rows = Math.max(8, Math.min(proposed.rows, this.rowsThatFit()));
    if (cols !== this.term.cols || rows !== this.term.rows) {
      this.term.resize(cols, rows);
    }
  }

  // How many of the rows shown fit the box's height, by a row's own height.
  rowsThatFit() {
    const row = this.element.querySelector(".xterm-rows > div")?.getBoundingClientRect().height;
    const style = getComputedStyle(this.element);
    const height = this.element.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    return row > 0 ? Math.floor((height + 0.25) / row) : Infinity;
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
