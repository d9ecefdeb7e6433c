// The page as the stopwatch: each command's wall time, from the Enter of
// the line that set it going (or, for a line typed ahead, from the prompt it
// was read at) to the end of the command, kept for the whole page's
// session, the newest first. The programs print no times of their own (T is
// there to be timed). Whoever listens is told of each entry.
const grouped = (n) => n.toLocaleString("en-US");
const KEPT = 2000;

function durationText(ms) {
  if (ms < 1000) {
    return `${ms < 10 ? ms.toFixed(1) : Math.round(ms)} ms`;
  }
  if (ms < 60000) {
    return `${(ms / 1000).toFixed(ms < 10000 ? 2 : 1)} s`;
  }
  const minutes = Math.floor(ms / 60000);
  return `${minutes} min ${Math.round((ms - minutes * 60000) / 1000)} s`;
}

const dates = (n) => `${grouped(n)} ${n === 1 ? "date" : "dates"}`;

// The last whole number on a line: T's count or E's size as typed.
function lastNumber(line) {
  const numbers = line?.match(/-?\d+/g);
  return numbers ? Number(numbers[numbers.length - 1]) : null;
}

// What one finished command did, in a few words.
function describe({ letter, line, size, n }) {
  const upper = letter.toUpperCase();
  switch (upper) {
    case "T": {
      const count = lastNumber(line);
      return count === null ? "T" : `T: ${dates(count)} in and out`;
    }
    case "E":
      return n === null ? "E" : `E: 200 trees of ${dates(n)}`;
    case "D":
      return `D: ${dates(size)} listed`;
    case "H":
      return `H: the height of ${dates(size)}`;
    default:
      return upper;
  }
}

export class Stopwatch {
  // list: the <ol> the entries go in; listener(entry) hears of each, where
  // entry is {letter, program, size, height, ms, text}.
  constructor(list, listener = () => {}) {
    this.list = list;
    this.listener = listener;
    this.open = null;      // the command under way since an Enter
    this.promptAt = null;  // when the last command ended, while no prompt has waited since
    this.ahead = [];       // lines typed ahead, in order
    this.n = null;
  }

  // A new run: whatever was under way is not timed.
  reset() {
    this.open = null;
    this.promptAt = null;
    this.ahead = [];
    this.n = null;
  }

  // A line went to a program that was waiting for it.
  started(line) {
    this.open = { at: performance.now(), line };
  }

  // A line went to a program still at work: it starts at its own prompt.
  typedAhead(line) {
    this.ahead.push(line);
  }

  experimentDone(n) {
    this.n = n;
  }

  // The command ended with the tree it left: one entry, and the next
  // command, if typed ahead, starts now.
  commandDone(letter, snapshot) {
    const now = performance.now();
    const from = this.open ?? (this.promptAt !== null ? { at: this.promptAt, line: this.ahead.shift() } : null);
    this.open = null;
    this.promptAt = now;
    const n = this.n;
    this.n = null;
    if (!from) {
      return;
    }
    const entry = { letter, program: snapshot.program, size: snapshot.size, height: snapshot.height,
                    ms: now - from.at, line: from.line, n };
    entry.text = `${describe(entry)}, ${durationText(entry.ms)}`;
    this.add(entry);
  }

  // The program waits for input: what comes next starts at an Enter.
  prompted() {
    this.open = null;
    this.promptAt = null;
    this.ahead = [];
  }

  add(entry) {
    const item = document.createElement("li");
    item.textContent = entry.text;
    item.dataset.program = entry.program;
    this.list.prepend(item);
    while (this.list.children.length > KEPT) {
      this.list.lastElementChild.remove();
    }
    this.listener(entry);
  }
}
