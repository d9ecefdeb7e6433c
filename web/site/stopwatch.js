// The page as the stopwatch: each command's wall time, from the Enter of
// the line that set it going (or, for a line typed ahead, from the prompt it
// was read at) to the end of the command, kept for the whole page's
// session, the newest first. The programs print no times of their own (T is
// there to be timed). Whoever listens is told of each entry.
import { element } from "./dom.js";
import { durationText } from "./format.js";
import { commandText } from "./snapshot.js";

const KEPT = 2000;

export class Stopwatch {
  // list: the <ol> the entries go in; listener(entry) hears of each, where
  // entry is {letter, measuresHeight, program, heightRecomputes, size,
  // height, evaluations, ms, text}.
  constructor(list, listener = () => {}) {
    this.list = list;
    this.listener = listener;
    this.open = null;      // the command under way since an Enter
    this.promptAt = null;  // when the last command ended, while no prompt has waited since
  }

  // A new run: whatever was under way is not timed.
  reset() {
    this.open = null;
    this.promptAt = null;
  }

  // A line went to a program that was waiting for it. A line typed while
  // the program works starts at the prompt it is read at.
  started() {
    this.open = performance.now();
  }

  // The command ended with the tree it left: one entry, and the next
  // command, if typed ahead, starts now.
  commandDone(snapshot) {
    const now = performance.now();
    const from = this.open ?? this.promptAt;
    this.open = null;
    this.promptAt = now;
    if (from === null) {
      return;
    }
    const { command, program, heightRecomputes, size, height, evaluations } = snapshot;
    const entry = { letter: command.letter, measuresHeight: command.measuresHeight, program, heightRecomputes,
                    size, height, evaluations, ms: now - from };
    entry.text = `${commandText(command)}, ${durationText(entry.ms)}`;
    this.add(entry);
  }

  // The program waits for input: what comes next starts at an Enter.
  prompted() {
    this.open = null;
    this.promptAt = null;
  }

  add(entry) {
    const item = element("li", "", entry.text);
    item.dataset.program = entry.program;
    this.list.prepend(item);
    while (this.list.children.length > KEPT) {
      this.list.lastElementChild.remove();
    }
    this.listener(entry);
  }
}
