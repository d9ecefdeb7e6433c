// The page: one of the two programs runs in a worker behind a terminal, and
// every snapshot of its tree and every E it runs are drawn beside it. This
// module only wires the parts together; each keeps its own state.
import { Controls, download } from "./controls.js";
import { ExperimentPanel } from "./experiment-panel.js";
import { installLab } from "./lab.js";
import { keepInView } from "./layout.js";
import { encode, LineEditor } from "./line-editor.js";
import { Run } from "./run.js";
import { NOTE, Screen, withReturns } from "./screen.js";
import { Stopwatch } from "./stopwatch.js";
import { TreePanel } from "./tree-panel.js";

const $ = (id) => document.getElementById(id);

const screen = new Screen($("terminal"));
keepInView(screen);
const tree = new TreePanel($("tree-panel"));
const experiment = new ExperimentPanel($("experiment-panel"));
const stopwatch = new Stopwatch($("stopwatch"));
let current = null;  // the run on the page; the Run itself says whether it is live

const events = {
  output: (bytes) => screen.write(withReturns(bytes)),
  idle: () => {
    stopwatch.prompted();
    editor.programWaits();
    screen.makeReadable();
  },
  tree: (snapshot) => {
    stopwatch.commandDone(snapshot.command, snapshot.size);
    tree.show(snapshot);
  },
  experiment: (e) => {
    stopwatch.experimentDone(e.n);
    experiment.show(e);
  },
  ended: (run) => screen.note(endText(run), run.state === "failed" ? NOTE.error : NOTE.warn),
  changed: (run) => { if (run === current) controls.update(run); },
};

function endText(run) {
  switch (run.state) {
    case "ended":
      return run.inputEnded
        ? `The input ended, so the program ended (exit status ${run.status}). Press New run to start again.`
        : `The program ended after Q, with exit status ${run.status}, as it always ends. Press New run to start again.`;
    case "stopped":
      return "Stopped: the run was ended from the page. Press New run to start again.";
    default:
      return `The program failed: ${run.failure}`;
  }
}

function start(program) {
  if (program !== "fast" && program !== "slow") {
    throw new TypeError(`no program ${JSON.stringify(program)}: "fast" or "slow"`);
  }
  current?.stop();
  controls.showProgram(program);
  screen.reset();
  editor.reset();
  stopwatch.reset();
  tree.clear();
  experiment.clear();
  const run = new Run(program, events);
  current = run;
  screen.note(`Starting the ${program} program…`, NOTE.quiet);
  controls.update(run);
  return run.started.promise;
}

// What the line editor sends goes to the run on the page.
const editor = new LineEditor(screen, {
  accepting: () => Boolean(current?.accepting()),
  live: () => Boolean(current?.isLive()),
  send(text, shown) {
    if (current?.waiting) {
      stopwatch.started(text);
    }
    current?.send(encode(text), shown);
  },
  echoed: (text) => current?.echoed(encode(text)),
  close: () => current?.close(),
  stop: () => current?.stop(),
});

const controls = new Controls({
  start: (program) => { start(program); screen.focus(); },
  stop: () => { current?.stop(); screen.focus(); },
  closeInput: () => { current?.close(); screen.focus(); },
  newRun: () => { start(controls.program); screen.focus(); },
  saveTranscript: () => download(current.transcript.joined(), "transcript.txt"),
  saveSession: () => download(current.session.joined(), "session.txt"),
});

installLab({
  screen,
  start,
  run: () => current,
  closeInput: () => current?.close(),
  stop: () => current?.stop(),
  idle: () => (current ? current.idle(() => !tree.pending() && screen.drained()) : Promise.resolve()),
});

start(new URLSearchParams(location.search).get("program") === "slow" ? "slow" : "fast");
screen.focus();
