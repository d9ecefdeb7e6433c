// The WebAssembly build of both programs under node, as another program
// drives it: every scripted session of the native suite over pipes, byte
// for byte with status 1, and a dialogue that answers each prompt only once
// it has arrived. Every run has a deadline.
//
//   node sessions-node.mjs SESSIONS.json FAST.js SLOW.js
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { cpus } from "node:os";

import { firstDifference, readSessions } from "./diff.mjs";

const [sessionsFile, fast, slow] = process.argv.slice(2);
const programs = { fast, slow };
const deadline = 60_000;

function run(program, input) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [program], { stdio: ["pipe", "pipe", "pipe"] });
    const out = [];
    const err = [];
    const timer = setTimeout(() => child.kill("SIGKILL"), deadline);
    child.stdout.on("data", (d) => out.push(d));
    child.stderr.on("data", (d) => err.push(d));
    child.stdin.on("error", () => {});  // a program that ended early
    child.on("close", (status) => {
      clearTimeout(timer);
      resolve({ status, output: Buffer.concat(out), errors: Buffer.concat(err).toString() });
    });
    child.stdin.end(input);
  });
}

async function sessions() {
  const table = readSessions(readFileSync(sessionsFile, "utf8"));
  const failures = [];
  let next = 0;
  const worker = async () => {
    for (let i; (i = next++) < table.length;) {
      const s = table[i];
      const result = await run(programs[s.program], s.input);
      if (result.status !== 1 || !result.output.equals(s.output)) {
        failures.push(`${s.program}: ${s.name}: status ${result.status}; ${firstDifference(result.output, s.output, 40)}` +
                      (result.errors ? `\n  stderr: ${result.errors.slice(0, 400)}` : ""));
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(8, cpus().length)) }, worker));
  return { count: table.length, failures };
}

// Answers each prompt only once it has arrived: a prompt left in a buffer
// makes this fail instead of a user wait forever.
function dialogue(program) {
  const steps = [["Your choice is: ", "i\n"], ["The month is: ", "2\n"], ["The day is: ", "29\n"],
                 ["The year is: ", "2012\n"], ["Your choice is: ", "s\n"], ["The month is: ", "2\n"],
                 ["The day is: ", "29\n"], ["The year is: ", "2012\n"], ["Your choice is: ", "q\n"]];
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [program], { stdio: ["pipe", "pipe", "inherit"] });
    let seen = "";
    let step = 0;
    const timer = setTimeout(() => { child.kill("SIGKILL"); }, deadline);
    child.stdout.on("data", (d) => {
      seen += d.toString("latin1");
      while (step < steps.length && seen.endsWith(steps[step][0])) {
        child.stdin.write(steps[step][1]);
        seen = "";
        step++;
      }
    });
    child.on("close", (status) => {
      clearTimeout(timer);
      resolve(status === 1 && step === steps.length ? null : `${program}: dialogue stopped at step ${step}, status ${status}`);
    });
  });
}

const { count, failures } = await sessions();
for (const program of [fast, slow]) {
  const problem = await dialogue(program);
  if (problem) {
    failures.push(problem);
  }
}
for (const f of failures) {
  console.log(`FAIL ${f}`);
}
console.log(`${count} sessions and 2 dialogues under node: ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
