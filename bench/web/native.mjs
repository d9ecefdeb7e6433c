// A native program over pipes, timed as the page is: from writing a stage's
// input to the last of the menu prompts it ends with.
import { spawn } from "node:child_process";

const PROMPT = "Your choice is: ";
const DEADLINE_MS = 600000;

export class NativeRun {
  constructor(binary) {
    this.child = spawn(binary, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.prompts = 0;
    this.tail = "";
    this.waiter = null;
    this.child.stdout.setEncoding("latin1");
    this.child.stdout.on("data", (text) => this.arrived(text));
    this.exited = new Promise((resolve) => this.child.on("exit", resolve));
  }

  arrived(text) {
    const seen = this.tail + text;
    for (let at = seen.indexOf(PROMPT); at >= 0; at = seen.indexOf(PROMPT, at + 1)) {
      this.prompts += at + PROMPT.length > this.tail.length ? 1 : 0;
    }
    this.tail = seen.slice(-(PROMPT.length - 1));
    if (this.waiter && this.prompts >= this.waiter.prompts) {
      this.waiter.resolve();
    }
  }

  // Milliseconds from writing input to the prompts-th prompt after it.
  async stage(input, prompts) {
    const started = performance.now();
    const target = this.prompts + prompts;
    const reached = new Promise((resolve) => { this.waiter = { prompts: target, resolve }; });
    this.child.stdin.write(input);
    if (this.prompts < target) {
      await deadline(reached, `the native program's prompt ${target}`);
    }
    this.waiter = null;
    return performance.now() - started;
  }

  async end() {
    this.child.stdin.end();
    await deadline(this.exited, "the native program's end");
  }
}

export function deadline(promise, what, ms = DEADLINE_MS) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
