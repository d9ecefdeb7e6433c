// The page as the stopwatch: each command's wall time, from the Enter of
// the line that set it going to the program's next prompt, shown beside the
// terminal. The programs print no times of their own (T is there to be timed).
const grouped = (n) => n.toLocaleString("en-US");
const KEPT = 4;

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

// The last whole number on a line: T's count or E's size as typed.
function lastNumber(line) {
  const numbers = line.match(/-?\d+/g);
  return numbers ? Number(numbers[numbers.length - 1]) : null;
}

// What one finished command did, in a few words.
function describe(letter, line, size, n) {
  const upper = letter.toUpperCase();
  switch (upper) {
    case "T": {
      const count = lastNumber(line);
      return count === null ? "T" : `T: ${grouped(count)} dates in and out`;
    }
    case "E":
      return n === null ? "E" : `E: 200 trees of ${grouped(n)} dates`;
    case "D":
      return `D: ${grouped(size)} dates listed`;
    case "H":
      return `H: the height of ${grouped(size)} dates`;
    default:
      return upper;
  }
}

export class Stopwatch {
  constructor(list) {
    this.list = list;
    this.reset();
  }

  reset() {
    this.timing = null;
    this.list.replaceChildren();
  }

  // A line went to a program that was waiting for it.
  started(line) {
    this.timing = { at: performance.now(), line, letter: null, size: 0, n: null };
  }

  // The command that line completed, with the tree it left.
  commandDone(letter, size) {
    if (this.timing) {
      this.timing.letter = letter;
      this.timing.size = size;
    }
  }

  experimentDone(n) {
    if (this.timing) {
      this.timing.n = n;
    }
  }

  // The program prompts again: the command's time is known.
  prompted() {
    const t = this.timing;
    this.timing = null;
    if (!t || !t.letter) {
      return null;
    }
    const text = `${describe(t.letter, t.line, t.size, t.n)}, ${durationText(performance.now() - t.at)}`;
    const item = document.createElement("li");
    item.textContent = text;
    this.list.prepend(item);
    while (this.list.children.length > KEPT) {
      this.list.lastElementChild.remove();
    }
    return text;
  }
}
