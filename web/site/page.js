// The page: one of the two programs runs in a worker behind a terminal, and
// every snapshot of its tree and every E it runs are drawn beside it. This
// module only wires the parts together; each keeps its own state.
import { Answer } from "./answer.js";
import { listenCommandKeys } from "./command-keys.js";
import { Controls, download } from "./controls.js";
import { CostPanel } from "./cost-panel.js";
import { exampleInput, listenExamples } from "./examples.js";
import { ExperimentPanel } from "./experiment-panel.js";
import { datesText, grouped } from "./format.js";
import { installLab } from "./lab.js";
import { keepInView } from "./layout.js";
import { encode, LineEditor } from "./line-editor.js";
import { Presentation } from "./presentation.js";
import { printSession } from "./print.js";
import { Replay, replayAsked, replayLink } from "./replay.js";
import { Run } from "./run.js";
import { NOTE, Screen, withReturns } from "./screen.js";
import { Stopwatch } from "./stopwatch.js";
import { insertsFor, Switcher } from "./switcher.js";
import { scrollByDrag } from "./terminal-touch.js";
import { typeInputEvents } from "./text-input.js";
import { TreePanel } from "./tree-panel.js";
import { withoutLast } from "./undo.js";
import { WATCHED } from "./watch.js";

const $ = (id) => document.getElementById(id);

const screen = new Screen($("terminal"));
keepInView(screen);
scrollByDrag(screen);
const tree = new TreePanel($("tree-panel"));
const experiment = new ExperimentPanel($("experiment-panel"));
const answer = new Answer($("answer"));
const costs = new CostPanel($("cost-chart"));
const stopwatch = new Stopwatch($("stopwatch"), (entry) => {
  $("last-time").textContent = entry.text;
  costs.add(entry);
});
const switcher = new Switcher($("switch-dialog"));
let current = null;  // the run on the page; the Run itself says whether it is live
let lastTree = null;  // the current run's tree as last posted

// What one run tells the page; a run no longer on the page is not heard.
function eventsFor(runOf) {
  const mine = (handler) => (...args) => { if (runOf() === current) handler(...args); };
  return {
    output: mine((bytes, own) => {
      screen.write(withReturns(bytes));
      answer.write(own);
    }),
    idle: mine(() => {
      stopwatch.prompted();
      editor.programWaits();
      answer.waits();
      screen.makeReadable();
      replay.programWaits();
      offer();
    }),
    tree: mine((snapshot) => {
      lastTree = snapshot;
      stopwatch.commandDone(snapshot);
      answer.commandDone(snapshot.command.letter);
      tree.show(snapshot);
    }),
    experiment: mine((e) => experiment.show(e)),
    ended: mine((r) => {
      answer.ended();
      replay.stop("The program ended");
      screen.note(endText(r), r.state === "failed" ? NOTE.error : NOTE.warn);
    }),
    changed: mine((r) => {
      controls.update(r);
      offer();
    }),
  };
}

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

const treeSize = () => (current && lastTree ? lastTree.size : 0);

// A fresh run of program; `carried`: input that rebuilds a tree in it;
// `again`: it replaces the run on the page with the same session less its
// last command, so nothing is said of the tree left behind.
function start(program, carried = null, again = false) {
  if (program !== "fast" && program !== "slow") {
    throw new TypeError(`no program ${JSON.stringify(program)}: "fast" or "slow"`);
  }
  const left = current?.isLive() && !carried && !again ? treeSize() : 0;
  const from = current?.program;
  const old = current;
  current = null;
  old?.stop();
  lastTree = null;
  controls.showProgram(program);
  screen.reset();
  editor.reset();
  stopwatch.reset();
  answer.reset();
  tree.clear();
  experiment.clear();
  const run = new Run(program, eventsFor(() => run), WATCHED);
  current = run;
  if (left > 0) {
    screen.note(`The ${from} program's tree of ${datesText(left)} was left behind with its run.`, NOTE.quiet);
  }
  if (carried) {
    screen.note(`Carrying ${datesText(carried.size)} from the ${from} program, typed in as I commands.`, NOTE.quiet);
    send(insertsFor(carried));
  }
  screen.note(`Starting the ${program} program…`, NOTE.quiet);
  controls.update(run);
  return run.started.promise;
}

// What the run on the page has been typed and has reported, for undo.
function sessionOf(run) {
  return { typed: run.typed.joined(), commands: run.commands, groups: run.groups, live: run.isLive(),
           quit: run.state === "ended" && !run.inputEnded };
}

// The examples while the program waits at its menu, and undo while it waits
// or has ended, once it has done a command.
function offer() {
  const run = current;
  const atMenu = Boolean(run?.isLive() && run.waiting && answer.atMenu() && !replay.active());
  for (const button of document.querySelectorAll("#examples button")) {
    button.disabled = !atMenu;
  }
  const plan = run && (run.waiting || !run.isLive()) && !replay.active() ? withoutLast(sessionOf(run)) : null;
  controls.showUndo(plan);
}

// The session again without its last command (or example), typed into a
// fresh run of the same program.
function undo() {
  const plan = current && withoutLast(sessionOf(current));
  if (!plan) {
    return;
  }
  const program = current.program;
  start(program, null, true);
  const what = plan.letters.length === 1 ? plan.letters[0] : `the example's ${grouped(plan.letters.length)} commands`;
  screen.note(plan.exact ? `Undone: ${what}. The session is typed again without it.`
    : `Replayed without ${what}: a T or E before it drew its random dates from the clock, so this replay draws ` +
      "others and its trees differ.", plan.exact ? NOTE.quiet : NOTE.warn);
  current.send(plan.bytes, false);
}

// An example typed in as I commands, undone at one go.
function typeExample(name) {
  if (!current?.isLive() || !current.waiting) {
    return;
  }
  const { text, inserts } = exampleInput(name, treeSize());
  screen.note(`Typing in the example: ${treeSize() > 0 ? "C, then " : ""}${grouped(inserts)} I commands.`, NOTE.quiet);
  send(text, false, true);
}

// The switch: the program already running stays; another is offered the tree.
async function choose(program) {
  if (current?.isLive() && current.program === program) {
    return;
  }
  const size = treeSize();
  if (!current?.isLive() || size === 0) {
    start(program);
    return;
  }
  const choice = await switcher.ask(current.program, program, size);
  if (choice === null) {
    controls.showProgram(current.program);
    return;
  }
  start(program, choice === "carry" ? lastTree : null);
}

// Text for the run's input, as typed: echoed now if the program waits for
// it, else by the worker where the program reads it.
function send(text, shown = false, grouped = false) {
  if (current?.waiting) {
    stopwatch.started();
  }
  current?.send(encode(text), shown, grouped);
}

// What the line editor sends goes to the run on the page.
const editor = new LineEditor(screen, {
  accepting: () => Boolean(current?.accepting()),
  live: () => Boolean(current?.isLive()),
  send,
  echoed: (text) => current?.echoed(encode(text)),
  close: () => current?.close(),
  stop: () => current?.stop(),
});
typeInputEvents(screen, (text) => editor.typed(text));
listenCommandKeys($("command-keys"), (text) => editor.typed(text));
listenExamples($("examples"), typeExample);
const presentation = new Presentation($("present"), screen);
const replay = new Replay($("replay-note"), (line) => send(line));
printSession($("print-session"), () => current?.session.joined() ?? new Uint8Array(0));

const controls = new Controls({
  start: (program) => { choose(program).then(() => screen.focus()); },
  stop: () => { current?.stop(); screen.focus(); },
  closeInput: () => { current?.close(); screen.focus(); },
  newRun: () => { start(controls.program); screen.focus(); },
  saveTranscript: () => download(current.transcript.joined(), "transcript.txt"),
  saveSession: () => download(current.session.joined(), "session.txt"),
  copyLink: () => replayLink(current.program, current.typed.joined()),
  undo: () => { undo(); screen.focus(); },
});

// Leaving a session that has input asks first.
window.addEventListener("beforeunload", (event) => {
  if (current && current.typed.bytes > 0) {
    event.preventDefault();
    event.returnValue = "";
  }
});

installLab({
  screen,
  start,
  run: () => current,
  tree: () => (current ? lastTree : null),
  watching: () => tree.watching(),
  presenting: () => presentation.on,
  closeInput: () => current?.close(),
  stop: () => current?.stop(),
  idle: () => (current ? current.idle(() => !tree.pending() && screen.drained() && !replay.active()) : Promise.resolve()),
});

const asked = replayAsked();
start(asked?.program ?? (new URLSearchParams(location.search).get("program") === "slow" ? "slow" : "fast"));
if (asked) {
  replay.begin(asked.lines);
}
screen.focus();
