// What the terminal has still to show, in arrival order, bounded: when more
// than `limit` bytes wait, the oldest are left off (the newest chunk always
// stays) and a note that says how many goes in their place. Taking from the
// front moves an index, so the cost of dropping is what it drops. A note
// dropped by a later trim passes its count on to the next note.
export class OutputQueue {
  // limit and kept in bytes; note(dropped) is what stands for what went.
  constructor(limit, kept, note) {
    this.limit = limit;
    this.kept = kept;
    this.note = note;
    this.clear();
  }

  clear() {
    this.items = [];
    this.head = 0;
    this.bytes = 0;
    this.noted = 0;  // what the note at the front stands for, while it is there
  }

  get length() {
    return this.items.length - this.head;
  }

  push(chunk) {
    this.items.push(chunk);
    this.bytes += chunk.length;
    if (this.bytes > this.limit) {
      this.skipAhead();
    }
  }

  shift() {
    if (this.head === 0) {
      this.noted = 0;
    }
    const chunk = this.items[this.head];
    this.items[this.head++] = undefined;
    this.bytes -= chunk.length;
    if (this.head > 4096 && this.head * 2 > this.items.length) {
      this.items = this.items.slice(this.head);
      this.head = 0;
    }
    return chunk;
  }

  // Drops from the front until at most `kept` bytes wait (the last chunk
  // stays), then puts the note before what is left.
  skipAhead() {
    let dropped = 0;
    while (this.bytes > this.kept && this.length > 1) {
      const noted = this.head === 0 ? this.noted : 0;
      const length = this.shift().length;
      dropped += noted > 0 ? noted : length;
    }
    const left = this.items.slice(this.head);
    this.clear();
    this.items.push(this.note(dropped));
    this.noted = dropped;
    this.bytes = this.items[0].length;
    left.forEach((chunk) => {
      this.items.push(chunk);
      this.bytes += chunk.length;
    });
  }
}
