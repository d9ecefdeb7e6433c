// The page: one of the two programs runs in a worker behind a terminal, and
// every snapshot of its tree and every E it runs are drawn beside it. The
// page keeps no tree of its own; it only draws what the program sends.
import { Histogram } from "./histogram.js";
import { evaluationColour, RAMP_GRADIENT, TreeView, timesText } from "./tree-view.js";

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();
const grouped = (n) => n.toLocaleString("en-US");

// ---- The terminal ---------------------------------------------------------

const term = new Terminal({
  convertEol: false,
  cursorBlink: true,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
  fontSize: 12.5,
  lineHeight: 1.15,
  scrollback: 20000,
  theme: {
    background: "#1d2230",
    foreground: "#e6e9f0",
    cursor: "#f2b84b",
    selectionBackground: "#4a5677",
  },
});
const fitAddon = new FitAddon.FitAddon();
term.loadAddon(fitAddon);
term.open($("terminal"));
const refit = () => {
  try {
    fitAddon.fit();
  } catch {
    // Not laid out yet.
  }
};
refit();
new ResizeObserver(refit).observe($("terminal"));

// What goes to the terminal passes through one queue with a bound on what is
// in flight, so that megabytes of output keep the page responsive. When far
// more waits than anyone can read, the oldest is left out of the screen (the
// transcript keeps every byte).
const IN_FLIGHT_BYTES = 256 * 1024;
const BACKLOG_BYTES = 8 * 1024 * 1024;
const BACKLOG_KEPT = 1024 * 1024;
const screen = { queue: [], queued: 0, inFlight: 0, generation: 0, atLineStart: true };

function toScreen(data) {
  const length = data.length;
  if (length === 0) {
    return;
  }
  const last = typeof data === "string" ? data.charCodeAt(length - 1) : data[length - 1];
  screen.atLineStart = last === 10;
  screen.queue.push(data);
  screen.queued += length;
  if (screen.queued > BACKLOG_BYTES) {
    let left = 0;
    while (screen.queued > BACKLOG_KEPT && screen.queue.length > 1) {
      const dropped = screen.queue.shift();
      screen.queued -= dropped.length;
      left += dropped.length;
    }
    const note = `\r\n\x1b[2m[${grouped(left)} bytes of output are not shown here; Save transcript keeps them]\x1b[0m\r\n`;
    screen.queue.unshift(note);
    screen.queued += note.length;
  }
  pumpScreen();
}

function pumpScreen() {
  while (screen.inFlight < IN_FLIGHT_BYTES && screen.queue.length > 0) {
    const data = screen.queue.shift();
    screen.queued -= data.length;
    screen.inFlight += data.length;
    const generation = screen.generation;
    term.write(data, () => {
      if (generation === screen.generation) {
        screen.inFlight -= data.length;
        pumpScreen();
      }
    });
  }
}

function resetScreen() {
  screen.queue = [];
  screen.queued = 0;
  screen.inFlight = 0;
  screen.generation++;
  screen.atLineStart = true;
  term.reset();
}

// The terminal needs "\r\n" where the program writes "\n"; nothing else changes.
function withReturns(bytes) {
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

// The page's own words in the terminal, on a line of their own, in colour.
function note(text, colour = "36") {
  toScreen(`${screen.atLineStart ? "" : "\r\n"}\x1b[${colour}m${text}\x1b[0m\r\n`);
}

// ---- The run --------------------------------------------------------------

let run = null;
let program = "fast";
const treeView = new TreeView($("tree-stage"));
const histogram = new Histogram($("experiment"));
histogram.clear();

function deferred() {
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  return { promise, resolve };
}

function startRun(which) {
  if (which !== "fast" && which !== "slow") {
    throw new TypeError(`no program ${JSON.stringify(which)}: "fast" or "slow"`);
  }
  if (run) {
    endRun(run);
  }
  program = which;
  showProgram();
  resetScreen();
  lineBuffer = "";
  clearDrawings();

  const worker = new Worker(new URL("program-worker.js", import.meta.url));
  const r = {
    worker, program: which, state: "starting", seq: 0, waiting: false, inputClosed: false,
    output: [], outputBytes: 0, status: null, running: deferred(), exited: deferred(), idleWaiters: [],
    busyTimer: 0, busySince: 0,
  };
  run = r;
  worker.onmessage = (event) => { if (run === r) received(r, event.data); };
  worker.onerror = (event) => {
    event.preventDefault();
    if (run === r && r.state !== "ended") {
      failed(r, event.message || "the program's worker failed");
    }
  };
  worker.postMessage({ type: "start", program: which });
  note(`Starting the ${which} program…`, "2");
  updateControls();
  return r.running.promise;
}

function received(r, message) {
  switch (message.type) {
    case "running":
      r.state = "running";
      r.running.resolve();
      updateControls();
      break;
    case "output":
      r.output.push(message.bytes);
      r.outputBytes += message.bytes.length;
      toScreen(withReturns(message.bytes));
      break;
    case "idle":
      r.waiting = message.seq === r.seq;
      if (r.waiting) {
        updateControls();
        settleIdle(r);
      }
      break;
    case "tree":
      snapshotArrived(message.snapshot);
      break;
    case "experiment":
      histogram.show(message.n, message.heights);
      break;
    case "exit":
      r.status = message.status;
      finish(r, "ended");
      note(`The program ended with status ${message.status}.`, "33");
      r.exited.resolve(message.status);
      break;
    case "failed":
      failed(r, message.message);
      break;
  }
}

function failed(r, message) {
  finish(r, "failed");
  note(`The program failed: ${message}`, "31");
  r.running.resolve();
  r.exited.resolve(null);
}

// The run is over: its worker goes, and whoever waits is told.
function finish(r, state) {
  r.state = state;
  r.waiting = false;
  r.worker.terminate();
  clearTimeout(r.busyTimer);
  settleIdle(r);
  updateControls();
}

function endRun(r) {
  if (r.state === "starting" || r.state === "running") {
    finish(r, "stopped");
    r.running.resolve();
    r.exited.resolve(null);
  }
}

function stopRun() {
  if (!run || (run.state !== "starting" && run.state !== "running")) {
    return;
  }
  endRun(run);
  note("Stopped: the run was ended from the page. Press New run to start again.", "33");
}

function accepting() {
  return run && (run.state === "starting" || run.state === "running") && !run.inputClosed;
}

function sendInput(bytes) {
  if (!accepting()) {
    return false;
  }
  const r = run;
  const copy = bytes.slice();
  r.worker.postMessage({ type: "input", bytes: copy, seq: ++r.seq }, [copy.buffer]);
  busy(r);
  return true;
}

function closeInput() {
  if (!accepting()) {
    return;
  }
  const r = run;
  r.inputClosed = true;
  r.worker.postMessage({ type: "close", seq: ++r.seq });
  busy(r);
}

// Input sent and no answer yet: after a moment the page says it is working,
// which is when Stop matters (a slow height on a tall tree).
function busy(r) {
  r.waiting = false;
  r.busySince = performance.now();
  clearTimeout(r.busyTimer);
  r.busyTimer = setTimeout(() => { if (run === r) updateControls(); }, 420);
  updateControls();
}

function settleIdle(r) {
  const quiet = r.waiting || (r.state !== "starting" && r.state !== "running");
  if (!quiet || r.idleWaiters.length === 0) {
    return;
  }
  // What came before the idle is drawn first.
  if (treeView.pending()) {
    setTimeout(() => settleIdle(r), 16);
    return;
  }
  const waiters = r.idleWaiters;
  r.idleWaiters = [];
  waiters.forEach((w) => w());
}

function idle() {
  if (!run) {
    return Promise.resolve();
  }
  const r = run;
  return new Promise((resolve) => {
    r.idleWaiters.push(resolve);
    settleIdle(r);
  });
}

function transcript() {
  const all = new Uint8Array(run ? run.outputBytes : 0);
  let at = 0;
  for (const chunk of run ? run.output : []) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

function saveTranscript() {
  const url = URL.createObjectURL(new Blob([transcript()], { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = "transcript.txt";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- Typing ---------------------------------------------------------------

// The line being typed: the program reads whole lines, as from a terminal.
let lineBuffer = "";

// Keys and pastes alike: each complete line is echoed and sent as typed; a
// last partial line stays in the buffer.
term.onData((data) => {
  // Cursor keys and the like mean nothing to a line being typed.
  data = data.replace(/\x1b(\[[0-?]*[ -/]*[@-~]|O.)?/g, "");
  let echo = "";
  let lines = "";
  for (const ch of data) {
    if (ch === "\x03") {
      if (run && (run.state === "starting" || run.state === "running")) {
        toScreen(echo + "^C");
        echo = "";
        lines = "";
        lineBuffer = "";
        stopRun();
        return;
      }
      continue;
    }
    if (!accepting()) {
      continue;
    }
    if (ch === "\r" || ch === "\n") {
      echo += "\r\n";
      lines += lineBuffer + "\n";
      lineBuffer = "";
    } else if (ch === "\x7f" || ch === "\b") {
      if (lineBuffer.length > 0) {
        const chars = Array.from(lineBuffer);
        chars.pop();
        lineBuffer = chars.join("");
        echo += "\b \b";
      }
    } else if (ch === "\x15") {  // Ctrl-U: the whole line
      echo += "\b \b".repeat(Array.from(lineBuffer).length);
      lineBuffer = "";
    } else if (ch === "\x04") {  // Ctrl-D: the line as it is, or on an empty line the end of input
      if (echo) {
        toScreen(echo);
        echo = "";
      }
      if (lines) {
        sendInput(encoder.encode(lines));
        lines = "";
      }
      if (lineBuffer === "") {
        closeInput();
      } else {
        sendInput(encoder.encode(lineBuffer));
        lineBuffer = "";
      }
    } else if (ch === "\t" || ch >= " ") {
      echo += ch;
      lineBuffer += ch;
    }
  }
  if (echo) {
    toScreen(echo);
  }
  if (lines) {
    sendInput(encoder.encode(lines));
  }
});

// ---- Drawing --------------------------------------------------------------

// The tree of the last H, and which program measured it: its colouring and
// its cost stay on the page until the tree changes.
let measured = null;
let latest = null;

function sameTree(a, b) {
  if (a.size !== b.size || a.height !== b.height) {
    return false;
  }
  for (let i = 0; i < a.size; i++) {
    if (a.depths[i] !== b.depths[i] || a.days[i] !== b.days[i] || a.months[i] !== b.months[i] ||
        a.years[i] !== b.years[i]) {
      return false;
    }
  }
  return true;
}

function snapshotArrived(s) {
  if (s.letter === "h" || s.letter === "H") {
    measured = s;
  } else if (measured && !sameTree(measured, s)) {
    measured = null;
  }
  latest = s;
  const byEvaluations = Boolean(measured && measured.slow && s.size > 0);
  treeView.show(s, byEvaluations);
  showTreeFigures(s, byEvaluations);
}

// "3,070" while a double holds the count exactly, "about 1.2 × 10^18" past that.
function countText(x) {
  if (Number.isSafeInteger(x)) {
    return grouped(x);
  }
  const [mantissa, exponent] = x.toExponential(3).split("e");
  return `about ${mantissa} × 10^${Number(exponent)}`;
}

function showTreeFigures(s, byEvaluations) {
  $("tree-size").textContent = grouped(s.size);
  $("tree-height").textContent = grouped(s.height);
  const cost = $("tree-cost");
  const legend = $("tree-legend");
  if (measured && measured.slow) {
    cost.hidden = false;
    cost.innerHTML = `Evaluations: <strong id="evaluations">${countText(measured.evaluations)}</strong>`;
    cost.title = "Every evaluation the slow height makes on this tree, empty links included";
  } else if (measured) {
    cost.hidden = false;
    cost.innerHTML = `one visit per node: <strong id="visits">${grouped(measured.size)}</strong> visits`;
    cost.title = "The fast height visits every node once";
  } else {
    cost.hidden = true;
    cost.textContent = "";
  }
  document.querySelector(".tree-key").classList.toggle("by-evaluations", byEvaluations);
  if (byEvaluations) {
    let most = 0;
    for (let i = 0; i < s.size; i++) {
      most = Math.max(most, s.doublings[i]);
    }
    const middle = Math.round(most / 2);
    legend.hidden = false;
    legend.innerHTML =
      `<span class="legend-title">times the slow height evaluates a node</span>` +
      `<span class="ramp" style="background:${RAMP_GRADIENT}"></span>` +
      `<span class="ramp-ticks"><span>${timesText(0)}</span>` +
      (most > 1 ? `<span>${timesText(middle)}</span>` : "") +
      (most > 0 ? `<span>${timesText(most)}</span>` : "") + `</span>`;
    legend.querySelector(".ramp").title = `log scale, from ${evaluationColour(0, most)} to ${evaluationColour(most, most)}`;
  } else {
    legend.hidden = true;
    legend.textContent = "";
  }
}

function clearDrawings() {
  measured = null;
  latest = null;
  treeView.clear();
  $("tree-size").textContent = "0";
  $("tree-height").textContent = "0";
  $("tree-cost").hidden = true;
  $("tree-legend").hidden = true;
  histogram.clear();
}

// ---- Controls -------------------------------------------------------------

const STATES = {
  starting: "Starting…",
  waiting: "Waiting for input",
  working: "Working… (Stop or Ctrl-C ends the run)",
  closed: "Input closed",
  ended: "Ended",
  stopped: "Stopped",
  failed: "Failed",
};

function updateControls() {
  const r = run;
  const live = r && (r.state === "starting" || r.state === "running");
  let state = "ended";
  if (!r) {
    state = "stopped";
  } else if (r.state === "starting") {
    state = "starting";
  } else if (live) {
    state = r.waiting ? "waiting" : r.inputClosed ? "closed" : "working";
    // A quick answer shows no flicker of "working".
    if (state === "working" && performance.now() - r.busySince < 400) {
      state = "waiting";
    }
  } else {
    state = r.state;
  }
  const status = $("run-status");
  status.dataset.state = state;
  status.textContent = state === "ended" && r ? `The program ended with status ${r.status}.` : STATES[state];
  $("stop").disabled = !live;
  $("close-input").disabled = !live || r.inputClosed;
  $("new-run").disabled = live;
  $("new-run").classList.toggle("primary", !live);
  $("save").disabled = !r;
  document.body.dataset.run = r ? r.state : "none";
}

function showProgram() {
  for (const button of document.querySelectorAll("[data-program]")) {
    const on = button.dataset.program === program;
    button.setAttribute("aria-checked", on ? "true" : "false");
    button.tabIndex = on ? 0 : -1;
  }
  document.body.dataset.program = program;
}

for (const button of document.querySelectorAll("[data-program]")) {
  button.addEventListener("click", () => {
    startRun(button.dataset.program);
    term.focus();
  });
}
// Arrow keys move along the switch, as in any radio group.
$("program-switch").addEventListener("keydown", (event) => {
  if (["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(event.key)) {
    event.preventDefault();
    const other = document.querySelector(`[data-program="${program === "fast" ? "slow" : "fast"}"]`);
    other.focus();
    startRun(other.dataset.program);
  }
});
$("stop").addEventListener("click", () => { stopRun(); term.focus(); });
$("close-input").addEventListener("click", () => { closeInput(); term.focus(); });
$("new-run").addEventListener("click", () => { startRun(program); term.focus(); });
$("save").addEventListener("click", saveTranscript);
$("fit").addEventListener("click", () => treeView.refit());

// ---- For tests and scripts ------------------------------------------------

// window.lab drives the page as a script would:
//   start(program)   "fast" or "slow": a fresh run; resolves once the program runs
//   sendBytes(bytes) a Uint8Array straight to the program's input (no echo);
//                    throws when the run takes no more input
//   closeInput()     the end of the input, as Ctrl-D on an empty line
//   stop()           ends the run at once (the worker is terminated)
//   transcript()     a Uint8Array copy of every byte the run's program wrote
//   exited()         resolves with the exit status (null if stopped or failed)
//   idle()           resolves when the program waits for input with none queued,
//                    everything it sent before is drawn, or the run is over
//   terminal         the xterm Terminal (its paste() types a block of lines)
window.lab = {
  start: (which) => startRun(which),
  sendBytes(bytes) {
    if (!(bytes instanceof Uint8Array)) {
      throw new TypeError("sendBytes takes a Uint8Array");
    }
    if (!sendInput(bytes)) {
      throw new Error("no run takes input now");
    }
  },
  closeInput: () => closeInput(),
  stop: () => stopRun(),
  transcript: () => transcript(),
  exited: () => (run ? run.exited.promise : Promise.resolve(null)),
  idle: () => idle(),
  terminal: term,
};

startRun(new URLSearchParams(location.search).get("program") === "slow" ? "slow" : "fast");
term.focus();
