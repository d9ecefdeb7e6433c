// A session anyone can open: "Copy link" puts the program and every byte
// typed into it in the address's fragment (#replay=fast:BASE64URL), which
// never leaves the browser; a page opened at such an address types that
// input into the program again, a line each time the program waits, under
// a note that counts the lines and offers to stop.
import { counted, grouped } from "./format.js";

const KEY = "replay";

function toBase64Url(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The address that replays `typed` into `program`.
export function replayLink(program, typed) {
  const url = new URL(location.href);
  url.hash = `${KEY}=${program}:${toBase64Url(typed)}`;
  return url.href;
}

// What the address asks to replay: {program, lines} or null.
export function replayAsked(hash = location.hash) {
  const match = hash.match(new RegExp(`^#${KEY}=(fast|slow):([A-Za-z0-9_-]*)$`));
  if (!match) {
    return null;
  }
  try {
    const text = new TextDecoder("latin1").decode(fromBase64Url(match[2]));
    return { program: match[1], lines: text.match(/[^\n]*\n|[^\n]+$/g) ?? [] };
  } catch {
    return null;
  }
}

export class Replay {
  // note: the element that says how far the replay is, holding .replay-text
  // and a .replay-stop button; send(line) types a line into the run.
  constructor(note, send) {
    this.note = note;
    this.text = note.querySelector(".replay-text");
    this.send = send;
    this.lines = [];
    this.done = 0;
    note.querySelector(".replay-stop").addEventListener("click", () => this.stop("Replay stopped"));
  }

  begin(lines) {
    this.lines = lines;
    this.done = 0;
    this.note.hidden = lines.length === 0;
    this.say();
  }

  active() {
    return this.done < this.lines.length;
  }

  // The program waits: the next line goes in.
  programWaits() {
    if (!this.active()) {
      return;
    }
    this.send(this.lines[this.done++]);
    this.say();
    if (!this.active()) {
      this.stop("Replayed");
    }
  }

  stop(word) {
    if (this.note.hidden) {
      return;
    }
    const left = this.lines.length - this.done;
    this.lines = [];
    this.done = 0;
    const leftOut = left > 0 ? `${counted(left, "line")} of the link left out; ` : "";
    this.text.textContent = `${word}: ${leftOut}the run goes on as yours.`;
    this.note.querySelector(".replay-stop").hidden = true;
  }

  say() {
    this.note.querySelector(".replay-stop").hidden = false;
    this.text.textContent = `Replaying a session from the link: ${grouped(this.done)} of ${grouped(this.lines.length)} lines typed.`;
  }
}
