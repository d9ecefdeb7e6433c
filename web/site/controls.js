// The console panel's controls: the program switch, the run's status and the
// toolbar's buttons. They say what the run is doing and pass the user's
// choices on through `actions`; they keep no run state of their own.
import { element } from "./dom.js";

const STATES = {
  none: "Stopped",
  starting: "Starting…",
  waiting: "Waiting for input",
  working: "Working…",
  closed: "Input closed",
  quit: "Ended after Q",
  "input-ended": "Ended: input closed",
  stopped: "Stopped",
  failed: "Failed",
};

// How long an answer may take before the status says the program works:
// a quick one shows no flicker.
const WORKING_AFTER_MS = 400;

const $ = (id) => document.getElementById(id);

function stateOf(run) {
  if (!run) {
    return "none";
  }
  if (run.state === "starting") {
    return "starting";
  }
  if (run.isLive()) {
    if (run.waiting) {
      return "waiting";
    }
    if (run.inputClosed) {
      return "closed";
    }
    return performance.now() - run.busySince < WORKING_AFTER_MS ? "waiting" : "working";
  }
  if (run.state === "ended") {
    return run.inputEnded ? "input-ended" : "quit";
  }
  return run.state;
}

export class Controls {
  // actions: {start(program), stop(), closeInput(), newRun(), saveTranscript(), saveSession(),
  //           copyLink() (the link to offer), undo()}
  constructor(actions) {
    this.actions = actions;
    this.program = "fast";
    this.timer = 0;
    this.buttons = [...document.querySelectorAll("#program-switch button[data-program]")];
    for (const button of this.buttons) {
      button.addEventListener("click", () => actions.start(button.dataset.program));
    }
    $("program-switch").addEventListener("keydown", (event) => this.arrow(event));
    $("stop").addEventListener("click", () => actions.stop());
    $("close-input").addEventListener("click", () => actions.closeInput());
    $("new-run").addEventListener("click", () => actions.newRun());
    $("save").addEventListener("click", () => actions.saveTranscript());
    $("save-session").addEventListener("click", () => actions.saveSession());
    $("copy-link").addEventListener("click", () => this.copyLink(actions.copyLink()));
    $("undo").addEventListener("click", () => actions.undo());
  }

  // What undo would do (undo.js's plan), or null when there is nothing to
  // undo now. A session whose T or E drew from the clock is only replayed
  // without its last command, and the note under the toolbar says why.
  showUndo(plan) {
    const button = $("undo");
    button.disabled = !plan;
    const exact = !plan || plan.exact;
    button.textContent = exact ? "Undo" : "Replay without";
    button.title = exact ? "This session again without its last command"
      : "This session typed anew without its last command: its random dates will differ";
    $("undo-note").hidden = exact;
  }

  // The link goes to the clipboard where the browser allows, and stands in
  // a box below the toolbar either way, selected, to copy by hand.
  copyLink(link) {
    const box = $("session-link");
    box.value = link;
    $("link-out").hidden = false;
    box.select();
    const said = $("link-said");
    said.textContent = "Anyone who opens this link sees this session typed again.";
    navigator.clipboard?.writeText(link).then(
      () => { said.textContent = "Copied. Anyone who opens the link sees this session typed again."; },
      () => {});
  }

  // Arrow keys move along the switch, as in any radio group.
  arrow(event) {
    if (!["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(event.key)) {
      return;
    }
    event.preventDefault();
    const other = this.buttons.find((b) => b.dataset.program !== this.program);
    other.focus();
    this.actions.start(other.dataset.program);
  }

  showProgram(program) {
    this.program = program;
    for (const button of this.buttons) {
      const on = button.dataset.program === program;
      button.setAttribute("aria-checked", on ? "true" : "false");
      button.tabIndex = on ? 0 : -1;
    }
    document.body.dataset.program = program;
  }

  update(run) {
    this.run = run;
    const state = stateOf(run);
    const live = Boolean(run && run.isLive());
    const status = $("run-status");
    status.dataset.state = state;
    status.textContent = STATES[state];
    $("stop").disabled = !live;
    $("close-input").disabled = !live || run.inputClosed;
    $("new-run").disabled = live;
    $("new-run").classList.toggle("primary", !live);
    $("save").disabled = !run;
    $("save-session").disabled = !run;
    $("copy-link").disabled = !run;
    document.body.dataset.run = run ? run.state : "none";
    // Look again once a slow answer has become "working".
    clearTimeout(this.timer);
    if (live && !run.waiting && state === "waiting") {
      this.timer = setTimeout(() => this.update(this.run), WORKING_AFTER_MS);
    }
  }
}

// Offers bytes as a file to download.
export function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  const link = element("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
