// window.lab drives the page as a script would:
//   start(program)   "fast" or "slow": a fresh run; resolves once the program runs
//   sendBytes(bytes) a Uint8Array straight to the program's input (no echo);
//                    throws when the run takes no more input
//   closeInput()     the end of the input, as Ctrl-D on an empty line
//   stop()           ends the run at once (the worker is terminated)
//   transcript()     a Uint8Array copy of every byte the run's program wrote
//   session()        a Uint8Array of the session as the terminal showed it:
//                    the program's bytes with the typed input echoed
//   exited()         resolves with the exit status (null if stopped or failed)
//   idle()           resolves when the program waits for input with none queued,
//                    everything it sent before is drawn, or the run is over
//   timings()        the stopwatch's lines, the newest first
//   tree()           the tree as the program last posted it (snapshot.js), or null
//   watching()       the watch on the drawing: {kind, position, steps, playing}, or null
//   presenting()     whether the page is in presentation mode
//   terminal         the xterm Terminal (its paste() types a block of lines)
export function installLab(page) {
  window.lab = {
    start: (which) => page.start(which),
    sendBytes(bytes) {
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError("sendBytes takes a Uint8Array");
      }
      if (!page.run()?.send(bytes, true)) {
        throw new Error("no run takes input now");
      }
    },
    closeInput: () => page.closeInput(),
    stop: () => page.stop(),
    transcript: () => page.run()?.transcript.joined() ?? new Uint8Array(0),
    session: () => page.run()?.session.joined() ?? new Uint8Array(0),
    exited: () => page.run()?.exited.promise ?? Promise.resolve(null),
    idle: () => page.idle(),
    timings: () => [...document.querySelectorAll("#stopwatch li")].map((li) => li.textContent),
    tree: () => page.tree(),
    watching: () => page.watching(),
    presenting: () => page.presenting(),
    terminal: page.screen.term,
  };
}
