// Runs one of the two programs (its WebAssembly build) off the page's main
// thread, so that a height that takes hours never freezes the page: the page
// ends such a run by terminating this worker. A classic worker, since the
// programs load with importScripts.
//
// From the page:
//   {type: "start", program, module, scriptUrl, watched}  once, first: the
//                                    program's compiled WebAssembly.Module, its
//                                    script, and the largest tree ({nodes,
//                                    evaluations}) whose steps the page watches
//   {type: "input", bytes, seq, shown}  standard input; shown: the page has
//                                    already echoed it, else this worker echoes
//                                    each line when the program reads it
//   {type: "close", seq}             end of input
// To the page:
//   {type: "running"}                the program is loaded and starts
//   {type: "output", bytes, echo}    what the terminal shows, in order: the
//                                    program's bytes exactly as written, and the
//                                    echoed input at [echo[2k], echo[2k+1])
//   {type: "idle", seq, commands}    waiting for input; every message up to seq
//                                    has been taken in and nothing is queued;
//                                    commands: [{letter, end}] for each command
//                                    done since the last message that had them,
//                                    end the bytes of input taken by then
//   {type: "tree", snapshot}         the tree after a command (snapshot.js)
//   {type: "experiment", experiment} after an E: {program, n, heights, summary}
//   {type: "exit", status, inputEnded, commands}  inputEnded: the program met
//                                    the end of its input
//   {type: "failed", message}
"use strict";

// ---- Output ------------------------------------------------------------------

// What the program writes is gathered and posted about once a frame, or per
// OUTPUT_BATCH_BYTES, and always before the program waits: a D of a million
// lines is a few hundred messages, not a million. The first write after the
// program took the last of its input goes at once: no timer can fire in this
// worker while the program computes, so a line written just before a long
// computation (the slow H's header) would otherwise wait for its end.
const OUTPUT_BATCH_BYTES = 512 * 1024;
const OUTPUT_BATCH_MS = 16;

const output = {
  chunks: [],
  bytes: 0,
  echo: [],
  postedAt: 0,
  postNext: false,  // the next write is posted at once

  add(bytes, echoed) {
    if (echoed) {
      this.echo.push(this.bytes, this.bytes + bytes.length);
    }
    this.chunks.push(bytes);
    this.bytes += bytes.length;
  },

  // Posts now if enough has gathered or enough time has passed.
  maybeFlush() {
    if (this.bytes >= OUTPUT_BATCH_BYTES || performance.now() - this.postedAt >= OUTPUT_BATCH_MS) {
      this.flush();
    }
  },

  flush() {
    if (this.bytes === 0) {
      return;
    }
    const bytes = this.chunks.length === 1 ? this.chunks[0] : joined(this.chunks, this.bytes);
    const echo = this.echo;
    this.chunks = [];
    this.bytes = 0;
    this.echo = [];
    this.postedAt = performance.now();
    self.postMessage({ type: "output", bytes, echo }, [bytes.buffer]);
  },
};

function joined(chunks, length) {
  const all = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

// ---- Input -------------------------------------------------------------------

// Chunks not read yet, each {bytes, shown}; `head` is the next one, so that
// taking a chunk costs nothing however many wait.
const input = {
  chunks: [],
  head: 0,
  bytes: 0,
  closed: false,
  lastSeq: 0,
  metEnd: false,
  wake: null,  // resolves the read that waits for input

  push(bytes, shown) {
    if (!this.closed && bytes.length > 0) {
      this.chunks.push({ bytes, shown });
      this.bytes += bytes.length;
    }
  },

  // Up to capacity bytes and a line at most: the echo of a line the page
  // did not echo lands where the program read it, and the program's taking
  // its last line is seen. Null at the end.
  take(capacity) {
    if (this.head === this.chunks.length) {
      this.metEnd = true;
      return null;
    }
    const chunk = this.chunks[this.head];
    let length = Math.min(capacity, chunk.bytes.length);
    const newline = chunk.bytes.subarray(0, length).indexOf(10);
    length = newline >= 0 ? newline + 1 : length;
    const taken = chunk.bytes.slice(0, length);
    if (length === chunk.bytes.length) {
      this.chunks[this.head++] = null;
      this.compact();
    } else {
      chunk.bytes = chunk.bytes.subarray(length);
    }
    this.bytes -= length;
    if (!chunk.shown) {
      output.add(taken.slice(), true);
    }
    output.postNext ||= this.bytes === 0;
    return taken;
  },

  compact() {
    if (this.head > 1024 && this.head * 2 > this.chunks.length) {
      this.chunks = this.chunks.slice(this.head);
      this.head = 0;
    }
  },

  wakeReader() {
    if (this.wake && (this.bytes > 0 || this.closed)) {
      const w = this.wake;
      this.wake = null;
      w();
    }
  },
};

// ---- The console the program reads and writes --------------------------------

const TREE_INTERVAL_MS = 100;
let lastTree = -Infinity;
let ended = false;
let commands = [];  // done since they were last posted

function takeCommands() {
  const done = commands;
  commands = [];
  return done;
}

function postIdle() {
  self.postMessage({ type: "idle", seq: input.lastSeq, commands: takeCommands() });
}

const webConsole = {
  read(capacity) {
    if (input.bytes > 0 || input.closed) {
      const taken = input.take(capacity);
      output.maybeFlush();
      return Promise.resolve(taken);
    }
    output.flush();
    postIdle();
    return new Promise((resolve) => {
      input.wake = () => {
        const taken = input.take(capacity);
        output.maybeFlush();
        resolve(taken);
      };
    });
  },

  write(bytes) {
    output.add(bytes, false);
    if (output.postNext) {
      output.postNext = false;
      output.flush();
    } else {
      output.maybeFlush();
    }
  },

  // The tree is drawn after every command, but at most ten times a second
  // while typed input is still queued (a long paste).
  wantsTree() {
    return input.bytes === 0 || performance.now() - lastTree >= TREE_INTERVAL_MS;
  },

  tree(snapshot) {
    lastTree = performance.now();
    output.flush();
    self.postMessage({ type: "tree", snapshot }, transferables(snapshot));
  },

  commandEnded(letter, end) {
    commands.push({ letter, end });
  },

  experiment(experiment) {
    output.flush();
    self.postMessage({ type: "experiment", experiment }, [experiment.heights.buffer]);
  },
};

function transferables(value) {
  return Object.values(value).filter((v) => ArrayBuffer.isView(v)).map((v) => v.buffer);
}

// ---- Starting and ending -------------------------------------------------------

function start({ program: which, module, scriptUrl, watched }) {
  webConsole.watched = watched;
  self.Module = {
    webConsole,
    onExit(status) {
      ended = true;
      output.flush();
      self.postMessage({ type: "exit", status, inputEnded: input.metEnd, commands: takeCommands() });
    },
    // The page compiled the module once for every run: instantiating it here
    // takes milliseconds and fetches nothing.
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), failed);
      return {};
    },
    preRun: [() => self.postMessage({ type: "running" })],
    printErr: (text) => console.warn(`${which}: ${text}`),
  };
  try {
    importScripts(scriptUrl);
  } catch (error) {
    failed(new Error(`could not load the ${which} program: ${error.message}`));
  }
}

function failed(error) {
  self.postMessage({ type: "failed", message: String((error && error.message) || error) });
}

// The runtime ends a finished program by throwing its exit status: that is
// the end of the run, not a failure.
const isExit = (reason) => ended || (reason && reason.name === "ExitStatus");
self.addEventListener("unhandledrejection", (event) => {
  if (isExit(event.reason)) {
    event.preventDefault();
  } else {
    failed(event.reason);
  }
});
self.addEventListener("error", (event) => {
  if (isExit(event.error)) {
    event.preventDefault();
  }
});

self.onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case "start":
      start(message);
      return;
    case "input":
      input.push(message.bytes, message.shown);
      break;
    case "close":
      input.closed = true;
      break;
  }
  input.lastSeq = message.seq;
  input.wakeReader();
  // Input that changed nothing (empty, or after the end): still idle.
  if (input.wake && !ended) {
    postIdle();
  }
};
