// The controls of a watch (watch.js) over the tree's drawing: step back,
// play or pause, step on, to the end, and the speed; the arrow keys, Home
// and End on them too. A caption says what the step shown does; a live
// region says the whole once a command is done, and each step taken by
// hand, never the steps that play by themselves.
import { element } from "./dom.js";
import { grouped } from "./format.js";
import { Player } from "./player.js";

// Steps a second the speed offers; a watch starts at the first at least as
// fast as its own pace, unless the reader has chosen one for its kind.
const RATES = [1, 2, 4, 8, 32, 128, 512, 2048, 8192];

export class WatchBar {
  // group: the controls' group, holding buttons [data-watch="back" |
  // "play" | "forward" | "end"] and a <select data-watch="speed">;
  // caption: what the step shown does; said: a live region; draw(watch, k)
  // draws step k of watch.
  constructor({ group, caption, said }, draw) {
    this.group = group;
    this.caption = caption;
    this.said = said;
    this.draw = draw;
    this.watch = null;
    this.chosen = new Map();  // kind -> the rate the reader chose
    this.button = (name) => group.querySelector(`[data-watch="${name}"]`);
    this.speed = this.button("speed");
    this.speed.append(...RATES.map((r) => {
      const option = element("option", "", `${grouped(r)}/s`);
      option.value = String(r);
      return option;
    }));
    this.player = new Player((k) => this.shown(k), () => this.update());
    this.listen();
    this.clear();
  }

  listen() {
    const on = (name, action) => this.button(name).addEventListener("click", action);
    on("back", () => this.byHand(() => this.player.step(-1)));
    on("play", () => this.player.toggle());
    on("forward", () => this.byHand(() => this.player.step(1)));
    on("end", () => this.byHand(() => this.player.toEnd()));
    this.speed.addEventListener("change", () => {
      const rate = Number(this.speed.value);
      this.player.setRate(rate);
      this.chosen.set(this.watch?.kind, rate);
    });
    this.group.addEventListener("keydown", (event) => {
      const action = { ArrowLeft: () => this.player.step(-1), ArrowRight: () => this.player.step(1),
                       Home: () => this.player.toStart(), End: () => this.player.toEnd() }[event.key];
      if (action && event.target !== this.speed) {
        event.preventDefault();
        this.byHand(action);
      }
    });
  }

  // A step taken by hand is said.
  byHand(action) {
    action();
    if (this.watch) {
      this.said.textContent = this.watch.stepWords(this.player.position);
    }
  }

  load(watch) {
    this.watch = watch;
    this.group.hidden = false;
    this.caption.hidden = false;
    const rate = this.chosen.get(watch.kind) ?? RATES.find((r) => r >= watch.rate) ?? RATES[RATES.length - 1];
    this.speed.value = String(rate);
    this.said.textContent = watch.sentence;
    this.player.load(watch.steps, rate);
  }

  clear() {
    this.watch = null;
    this.player.clear();
    this.group.hidden = true;
    this.caption.hidden = true;
    this.caption.textContent = "";
  }

  shown(k) {
    if (this.watch) {
      this.draw(this.watch, k);
      this.caption.textContent = this.watch.caption(k);
    }
  }

  update() {
    const p = this.player;
    const play = this.button("play");
    play.querySelector("[aria-hidden]").textContent = p.playing ? "❚❚" : "▶";
    play.querySelector(".word").textContent = p.playing ? "Pause" : "Play";
    // Marked, not disabled: a button pressed to its end keeps the focus.
    this.button("back").setAttribute("aria-disabled", String(!this.watch || p.position === 0));
    this.button("forward").setAttribute("aria-disabled", String(!this.watch || p.atEnd()));
    this.button("end").setAttribute("aria-disabled", String(!this.watch || p.atEnd()));
    this.group.dataset.position = String(p.position);
    this.group.dataset.steps = String(p.steps);
    this.group.dataset.playing = String(p.playing);
  }

  // {kind, position, steps, playing} for a script, or null.
  state() {
    return this.watch ? { kind: this.watch.kind, position: this.player.position, steps: this.player.steps,
                          playing: this.player.playing } : null;
  }
}
