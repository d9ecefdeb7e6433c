// Text that reaches the terminal as an input event with no key behind it
// (dictation, a tapped suggestion, some on-screen keyboards) is typed like
// any other: xterm.js drops such input in screen-reader mode, so it is
// taken here then, and only then.
export function typeInputEvents(screen, type) {
  const area = screen.term.textarea;
  if (!area) {
    return;
  }
  let keyDown = false;
  area.addEventListener("keydown", () => { keyDown = true; });
  area.addEventListener("keyup", () => { keyDown = false; });
  area.addEventListener("input", (event) => {
    const dropped = screen.term.options.screenReaderMode && !keyDown && !event.isComposing;
    if (!dropped || !event.data) {
      return;
    }
    if (event.inputType === "insertText" || event.inputType === "insertReplacementText") {
      type(event.data);
    }
  });
}
