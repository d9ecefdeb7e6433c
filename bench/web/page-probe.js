// Put into the page before its own scripts: counts the menu prompts the
// terminal has parsed, with the time of the last, and records animation
// frames on demand, so that the bench times any version of the page as a
// person would see it. It only needs window.lab.terminal, an xterm Terminal.
(() => {
  const PROMPT = "Your choice is: ";
  const probe = { prompts: 0, firstPromptAt: null, lastPromptAt: null, frames: null };
  window.benchProbe = probe;

  function watch(term) {
    const write = term.write.bind(term);
    const decoder = new TextDecoder();
    let tail = "";
    term.write = (data, parsed) => {
      const text = typeof data === "string" ? data : decoder.decode(data, { stream: true });
      const seen = tail + text;
      let found = 0;
      for (let at = seen.indexOf(PROMPT); at >= 0; at = seen.indexOf(PROMPT, at + 1)) {
        found += at + PROMPT.length > tail.length ? 1 : 0;
      }
      tail = seen.slice(-(PROMPT.length - 1));
      return write(data, () => {
        if (found > 0) {
          probe.prompts += found;
          probe.lastPromptAt = performance.now();
          probe.firstPromptAt ??= probe.lastPromptAt;
        }
        parsed?.();
      });
    };
  }

  let lab;
  Object.defineProperty(window, "lab", {
    configurable: true,
    enumerable: true,
    get: () => lab,
    set(value) {
      lab = value;
      watch(value.terminal);
    },
  });

  const frame = (time) => {
    probe.frames?.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();
