// One run of a program in its worker, from start to its end: the input sent
// to it (typed), every byte it wrote (the transcript), what the terminal showed (the
// session), and whether it is live. Whoever draws listens through `events`.
import { assetUrl, loadProgram } from "./program-loader.js";

function deferred() {
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  return { promise, resolve };
}

// Byte chunks kept in order, joined on demand.
class Recording {
  constructor() {
    this.chunks = [];
    this.bytes = 0;
  }

  add(chunk) {
    if (chunk.length > 0) {
      this.chunks.push(chunk);
      this.bytes += chunk.length;
    }
  }

  joined() {
    const all = new Uint8Array(this.bytes);
    let at = 0;
    for (const chunk of this.chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }
}

// The program's own bytes out of a stretch of output with echoed input in it.
function withoutEcho(bytes, echo) {
  if (echo.length === 0) {
    return bytes;
  }
  const parts = [];
  let at = 0;
  for (let k = 0; k < echo.length; k += 2) {
    parts.push(bytes.subarray(at, echo[k]));
    at = echo[k + 1];
  }
  parts.push(bytes.subarray(at));
  const out = new Uint8Array(parts.reduce((sum, p) => sum + p.length, 0));
  let to = 0;
  for (const p of parts) {
    out.set(p, to);
    to += p.length;
  }
  return out;
}

export class Run {
  // events: {output(bytes, own), idle(), tree(snapshot), experiment(e), ended(run), changed(run)};
  // own: the program's bytes of that output, without the echoed input.
  // watched: the largest tree whose steps the page watches ({nodes, evaluations}).
  constructor(program, events, watched = { nodes: 0, evaluations: 0 }) {
    this.program = program;
    this.events = events;
    this.watched = watched;
    this.state = "starting";  // then "running", and at the end "ended", "stopped" or "failed"
    this.waiting = false;
    this.inputClosed = false;
    this.seq = 0;
    this.status = null;
    this.inputEnded = false;
    this.failure = null;
    this.transcript = new Recording();
    this.session = new Recording();
    this.typed = new Recording();  // every byte sent to the program
    this.commands = [];  // each command done, as the program reported it: {letter, end}
    this.groups = [];    // input sent at one click (an example): {start, end} in typed
    this.started = deferred();
    this.exited = deferred();
    this.idleWaiters = [];
    this.worker = null;
    this.unsent = [];  // what was sent before the worker was there
    this.begin();
  }

  async begin() {
    try {
      const { module, scriptUrl } = await loadProgram(this.program);
      if (!this.isLive()) {
        return;
      }
      this.worker = new Worker(assetUrl("program-worker.js"));
      this.worker.onmessage = (event) => this.received(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        this.fail(event.message || "the program's worker failed");
      };
      this.worker.postMessage({ type: "start", program: this.program, module, scriptUrl, watched: this.watched });
      this.unsent.forEach(([message, transfer]) => this.worker.postMessage(message, transfer));
      this.unsent = [];
    } catch (error) {
      this.fail(`could not load the ${this.program} program: ${error.message || error}`);
    }
  }

  isLive() {
    return this.state === "starting" || this.state === "running";
  }

  accepting() {
    return this.isLive() && !this.inputClosed;
  }

  received(message) {
    if (!this.isLive()) {
      return;
    }
    switch (message.type) {
      case "running":
        this.state = "running";
        this.started.resolve();
        this.events.changed(this);
        break;
      case "output": {
        const own = withoutEcho(message.bytes, message.echo);
        this.transcript.add(own);
        this.session.add(message.bytes);
        this.events.output(message.bytes, own);
        break;
      }
      case "idle":
        this.reported(message.commands);
        this.idleArrived(message.seq);
        break;
      case "tree":
        this.events.tree(message.snapshot);
        break;
      case "experiment":
        this.events.experiment(message.experiment);
        break;
      case "exit":
        this.reported(message.commands);
        this.status = message.status;
        this.inputEnded = message.inputEnded;
        this.finish("ended");
        break;
      case "failed":
        this.fail(message.message);
        break;
    }
  }

  reported(commands) {
    for (const c of commands) {
      this.commands.push(c);
    }
  }

  idleArrived(seq) {
    this.waiting = seq === this.seq;
    if (this.waiting) {
      this.events.idle(this);
      this.events.changed(this);
      this.settleIdle();
    }
  }

  // Sends bytes to the program's input; `shown`: the page has echoed them;
  // `grouped`: undone together (an example).
  send(bytes, shown, grouped = false) {
    if (!this.accepting()) {
      return false;
    }
    if (grouped) {
      this.groups.push({ start: this.typed.bytes, end: this.typed.bytes + bytes.length });
    }
    this.typed.add(bytes.slice());
    const copy = bytes.slice();
    this.post({ type: "input", bytes: copy, seq: ++this.seq, shown }, [copy.buffer]);
    this.busy();
    return true;
  }

  post(message, transfer = []) {
    if (this.worker) {
      this.worker.postMessage(message, transfer);
    } else {
      this.unsent.push([message, transfer]);
    }
  }

  // A line the page echoed as it was typed belongs to the session as shown.
  echoed(bytes) {
    this.session.add(bytes);
  }

  close() {
    if (!this.accepting()) {
      return;
    }
    this.inputClosed = true;
    this.post({ type: "close", seq: ++this.seq });
    this.busy();
  }

  busy() {
    this.waiting = false;
    this.busySince = performance.now();
    this.events.changed(this);
  }

  stop() {
    if (this.isLive()) {
      this.finish("stopped");
    }
  }

  fail(message) {
    if (this.isLive()) {
      this.failure = message;
      this.finish("failed");
    }
  }

  // The run is over: its worker goes, and whoever waits is told.
  finish(state) {
    this.state = state;
    this.waiting = false;
    this.worker?.terminate();
    this.started.resolve();
    this.exited.resolve(state === "ended" ? this.status : null);
    this.events.ended(this);
    this.events.changed(this);
    this.settleIdle();
  }

  // Resolves once the program waits for input with nothing queued and the
  // page has drawn what came before (drawn() says so), or the run is over.
  idle(drawn) {
    return new Promise((resolve) => {
      this.idleWaiters.push({ resolve, drawn });
      this.settleIdle();
    });
  }

  settleIdle() {
    if (!(this.waiting || !this.isLive()) || this.idleWaiters.length === 0) {
      return;
    }
    if (this.idleWaiters.some((w) => !w.drawn())) {
      setTimeout(() => this.settleIdle(), 16);
      return;
    }
    const waiters = this.idleWaiters;
    this.idleWaiters = [];
    waiters.forEach((w) => w.resolve());
  }
}
