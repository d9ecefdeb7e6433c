// Plays a watch's steps, 0 (nothing done yet) to its last, a number of steps
// a second on animation frames: played, paused, stepped forward and back, or
// sent to either end. It draws nothing itself: show(k) does, and changed()
// hears that the position or the playing changed. The clock only sets the
// pace; where the reader prefers less motion nothing plays by itself.

const reducedMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;

export class Player {
  constructor(show, changed) {
    this.show = show;
    this.changed = changed;
    this.steps = 0;
    this.position = 0;
    this.rate = 2;        // steps a second
    this.playing = false;
    this.frame = 0;
    this.last = 0;
    this.carry = 0;       // the part of a step the frames so far have earned
  }

  // A new watch of `steps` steps at `rate` a second: played from its start,
  // or, where less motion is preferred, shown at its end.
  load(steps, rate) {
    this.pause();
    this.steps = steps;
    this.rate = rate;
    if (reducedMotion()) {
      this.go(steps);
    } else {
      this.go(0);
      this.play();
      this.carry = 1;  // the first step at the first frame
    }
  }

  // Nothing to watch.
  clear() {
    this.pause();
    this.steps = 0;
    this.position = 0;
    this.changed();
  }

  atEnd() {
    return this.position >= this.steps;
  }

  play() {
    if (this.steps === 0) {
      return;
    }
    if (this.atEnd()) {
      this.go(0);
    }
    this.playing = true;
    this.carry = 0;
    this.last = performance.now();
    this.frame = requestAnimationFrame((now) => this.tick(now));
    this.changed();
  }

  pause() {
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    if (this.playing) {
      this.playing = false;
      this.changed();
    }
  }

  toggle() {
    if (this.playing) {
      this.pause();
    } else {
      this.play();
    }
  }

  // One step forward or back (or more), pausing.
  step(delta) {
    this.pause();
    this.go(this.position + delta);
  }

  toStart() {
    this.step(-this.position);
  }

  toEnd() {
    this.step(this.steps - this.position);
  }

  setRate(rate) {
    this.rate = rate;
  }

  go(k) {
    this.position = Math.max(0, Math.min(this.steps, k));
    this.show(this.position);
    this.changed();
  }

  tick(now) {
    this.carry += Math.max(0, now - this.last) * this.rate / 1000;
    this.last = now;
    const whole = Math.floor(this.carry);
    this.carry -= whole;
    if (whole > 0) {
      this.go(this.position + whole);
    }
    if (this.atEnd()) {
      this.pause();
    } else {
      this.frame = requestAnimationFrame((t) => this.tick(t));
    }
  }
}
