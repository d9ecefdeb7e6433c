// Presentation mode, for a projector: the drawing and the answer first, the
// terminal's text at least 18 px (as large as its 84 columns allow), the
// menu keys and the Try box hidden. Kept for the visit, in the session's
// storage under the button's data-kept-as, from which the page's inline
// script sets it again before the first paint.

export class Presentation {
  // button: the toggle (aria-pressed); screen: the terminal (screen.js).
  constructor(button, screen) {
    this.button = button;
    this.screen = screen;
    this.on = document.body.classList.contains("presenting");
    button.addEventListener("click", () => this.set(!this.on));
    this.apply();
  }

  set(on) {
    this.on = on;
    try {
      sessionStorage.setItem(this.button.dataset.keptAs, on ? "1" : "0");
    } catch {
      // No storage here (a sandboxed frame): the mode lasts for this page.
    }
    this.apply();
  }

  apply() {
    document.body.classList.toggle("presenting", this.on);
    this.button.setAttribute("aria-pressed", String(this.on));
    // The terminal's box is sized for the mode by the page's inline script.
    window.dispatchEvent(new Event("resize"));
    this.screen.present(this.on);
  }
}
