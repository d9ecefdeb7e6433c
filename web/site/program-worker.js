// Runs one of the two programs (its WebAssembly build) off the page's main
// thread, so that a height that takes hours never freezes the page: the page
// ends such a run by terminating this worker. A classic worker, since the
// programs load with importScripts.
//
// From the page:
//   {type: "start", program: "fast" | "slow"}   once, first
//   {type: "input", bytes: Uint8Array, seq}      standard input
//   {type: "close", seq}                         end of input
// To the page:
//   {type: "running"}                 the program is loaded and starts
//   {type: "output", bytes}           standard output, exactly as written
//   {type: "idle", seq}               waiting for input; every message up to
//                                     seq has been taken in and nothing is queued
//   {type: "tree", snapshot}          the tree after a command
//   {type: "experiment", n, heights}  the heights of an E
//   {type: "exit", status}
//   {type: "failed", message}
"use strict";

const input = [];  // Uint8Array chunks not read yet
let inputBytes = 0;
let inputClosed = false;
let lastSeq = 0;
let wake = null;  // resolves the read that waits for input

// Output is posted at once while the program answers a typed line; while a
// pasted script is queued it is gathered a little, which keeps a long paste
// from flooding the page with one message per prompt.
const OUTPUT_BATCH_BYTES = 256 * 1024;
const OUTPUT_BATCH_MS = 50;
const TREE_INTERVAL_MS = 100;
let output = [];
let outputBytes = 0;
let lastOutput = 0;
let lastTree = -Infinity;
let ended = false;

function flushOutput() {
  if (outputBytes === 0) {
    return;
  }
  let bytes;
  if (output.length === 1) {
    bytes = output[0];
  } else {
    bytes = new Uint8Array(outputBytes);
    let at = 0;
    for (const chunk of output) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
  }
  output = [];
  outputBytes = 0;
  lastOutput = performance.now();
  self.postMessage({ type: "output", bytes }, [bytes.buffer]);
}

function take(capacity) {
  if (input.length === 0) {
    return null;  // only once the input is closed
  }
  let chunk = input[0];
  if (chunk.length > capacity) {
    input[0] = chunk.subarray(capacity);
    chunk = chunk.slice(0, capacity);
  } else {
    input.shift();
  }
  inputBytes -= chunk.length;
  return chunk;
}

const webConsole = {
  read(capacity) {
    if (inputBytes > 0 || inputClosed) {
      if (performance.now() - lastOutput >= OUTPUT_BATCH_MS) {
        flushOutput();
      }
      return Promise.resolve(take(capacity));
    }
    flushOutput();
    self.postMessage({ type: "idle", seq: lastSeq });
    return new Promise((resolve) => {
      wake = () => resolve(take(capacity));
    });
  },

  write(bytes) {
    output.push(bytes);
    outputBytes += bytes.length;
    if (inputBytes === 0 || outputBytes >= OUTPUT_BATCH_BYTES ||
        performance.now() - lastOutput >= OUTPUT_BATCH_MS) {
      flushOutput();
    }
  },

  wantsTree() {
    return inputBytes === 0 || performance.now() - lastTree >= TREE_INTERVAL_MS;
  },

  tree(snapshot) {
    lastTree = performance.now();
    flushOutput();
    const s = snapshot;
    self.postMessage({ type: "tree", snapshot: s },
                     [s.years.buffer, s.months.buffer, s.days.buffer, s.depths.buffer, s.doublings.buffer,
                      s.onPath.buffer]);
  },

  experiment({ n, heights }) {
    flushOutput();
    self.postMessage({ type: "experiment", n, heights }, [heights.buffer]);
  },
};

function wakeReader() {
  if (wake && (inputBytes > 0 || inputClosed)) {
    const w = wake;
    wake = null;
    w();
  }
}

function start(program) {
  self.Module = {
    webConsole,
    onExit(status) {
      ended = true;
      flushOutput();
      self.postMessage({ type: "exit", status });
    },
    // The binary sits beside the program's script, in its own folder.
    locateFile: (path) => `${program}/${path}`,
    preRun: [() => self.postMessage({ type: "running" })],
    printErr: (text) => console.warn(`${program}: ${text}`),
  };
  try {
    importScripts(`${program}/sample.js`);
  } catch (error) {
    self.postMessage({ type: "failed", message: `could not load the ${program} program: ${error.message}` });
  }
}

// The runtime ends a finished program by throwing its exit status: that is
// the end of the run, not a failure.
const isExit = (reason) => ended || (reason && reason.name === "ExitStatus");
self.addEventListener("unhandledrejection", (event) => {
  if (isExit(event.reason)) {
    event.preventDefault();
  } else {
    self.postMessage({ type: "failed", message: String(event.reason && event.reason.message || event.reason) });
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
      start(message.program);
      break;
    case "input":
      if (!inputClosed && message.bytes.length > 0) {
        input.push(message.bytes);
        inputBytes += message.bytes.length;
      }
      lastSeq = message.seq;
      wakeReader();
      break;
    case "close":
      inputClosed = true;
      lastSeq = message.seq;
      wakeReader();
      break;
  }
  // Input that changed nothing (empty, or after the end): still idle.
  if (message.type !== "start" && wake && !ended) {
    self.postMessage({ type: "idle", seq: lastSeq });
  }
};
