// The line being typed into the terminal, as a console's line discipline
// keeps it: characters echo and Backspace edits while the program waits;
// Enter sends the line. What is typed while the program works is held, not
// drawn, so it never splits the program's output: its complete lines go to
// the program at once and are echoed (by the worker) when the program reads
// them, and the partial line is drawn when the program next waits.
//
// Tab leaves the terminal for the next control (the programs have no use for
// it); Ctrl-C copies a selection, and without one stops the run.
const encoder = new TextEncoder();

// Cursor keys and the like mean nothing to a line being typed.
const ESCAPES = /\x1b(\[[0-?]*[ -/]*[@-~]|O.)?/g;

export class LineEditor {
  // target: {accepting(), send(text, shown), echoed(text), close(), stop(), live()}
  constructor(screen, target) {
    this.screen = screen;
    this.target = target;
    this.line = "";
    this.drawn = false;  // whether this.line is on the screen after the prompt
    screen.term.onData((data) => this.typed(data));
    screen.term.attachCustomKeyEventHandler((event) => this.key(event));
  }

  reset() {
    this.line = "";
    this.drawn = false;
  }

  // The program waits for input: the held partial line goes after its prompt.
  programWaits() {
    if (!this.drawn && this.target.accepting()) {
      this.drawn = true;
      this.screen.write(this.line);
    }
  }

  // Keys xterm should not take: Tab moves focus, Ctrl-C over a selection and
  // Ctrl-Shift-C copy.
  key(event) {
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) {
      return false;
    }
    const copyKey = (event.ctrlKey || event.metaKey) && (event.key === "c" || event.key === "C");
    if (copyKey && (this.screen.term.hasSelection() || event.shiftKey)) {
      if (event.type === "keydown") {
        event.preventDefault();
        this.copySelection();
      }
      return false;
    }
    return true;
  }

  copySelection() {
    const text = this.screen.term.getSelection();
    if (!text) {
      return;
    }
    const fallback = () => document.execCommand("copy");
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).catch(fallback);
    } else {
      fallback();
    }
  }

  typed(data) {
    let held = "";  // complete lines typed while the program works
    for (const ch of data.replace(ESCAPES, "")) {
      if (ch === "\x03") {
        this.interrupt();
        return;
      }
      if (!this.target.accepting()) {
        continue;
      }
      if (ch === "\r" || ch === "\n") {
        held = this.enter(held);
      } else if (ch === "\x7f" || ch === "\b") {
        this.erase(1);
      } else if (ch === "\x15") {  // Ctrl-U: the whole line
        this.erase(Array.from(this.line).length);
      } else if (ch === "\x04") {  // Ctrl-D: the line as it is, or on an empty line the end of input
        held = this.endOfInput(held);
      } else if (ch >= " ") {
        this.line += ch;
        if (this.drawn) {
          this.screen.write(ch);
        }
      }
    }
    this.sendHeld(held);
  }

  // Returns the held lines, with this one among them if it was not drawn.
  enter(held) {
    const line = `${this.line}\n`;
    this.line = "";
    if (this.drawn) {
      this.sendHeld(held);
      this.screen.write("\r\n");
      this.target.echoed(line);
      this.target.send(line, true);
      this.drawn = false;
      return "";
    }
    return held + line;
  }

  sendHeld(held) {
    if (held) {
      this.target.send(held, false);
    }
  }

  erase(count) {
    const chars = Array.from(this.line);
    const n = Math.min(count, chars.length);
    if (n === 0) {
      return;
    }
    this.line = chars.slice(0, chars.length - n).join("");
    if (this.drawn) {
      this.screen.write("\b \b".repeat(n));
    }
  }

  endOfInput(held) {
    this.sendHeld(held);
    if (this.line === "") {
      this.target.close();
    } else {
      if (this.drawn) {
        this.target.echoed(this.line);
      }
      this.target.send(this.line, this.drawn);
      this.line = "";
      this.drawn = false;
    }
    return "";
  }

  interrupt() {
    if (this.target.live()) {
      this.screen.write(this.drawn ? "^C" : "");
      this.reset();
      this.target.stop();
    }
  }
}

export const encode = (text) => encoder.encode(text);
