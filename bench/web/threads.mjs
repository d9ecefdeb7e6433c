// CPU time of this process's descendants, by process and by thread, read
// from /proc (Linux): what the browser does while the page should be quiet.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

const TICKS_PER_S = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

function parentsOf() {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      parents.set(pid, statFields(`/proc/${pid}/stat`)[2]);
    } catch {
      // Gone meanwhile.
    }
  }
  return parents;
}

// The fields of stat from the second (the name, which may hold spaces) on.
function statFields(file) {
  const text = readFileSync(file, "utf8");
  const close = text.lastIndexOf(")");
  return [text.slice(text.indexOf("(") + 1, close), ...text.slice(close + 2).split(" ")];
}

// Chromium's helper's type (renderer, gpu-process...), "browser" for its
// main process, else the program's name (the bench's own server).
function processKind(pid) {
  // Chromium rewrites its helpers' command lines with spaces between the words.
  const args = readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
  const type = args.find((a) => a.startsWith("--type="));
  const name = statFields(`/proc/${pid}/stat`)[0];
  return type ? type.slice("--type=".length) : name.startsWith("chrom") ? "browser" : name;
}

// Seconds of CPU used so far, by process ("pid": every thread it ever had,
// ended ones included) and by thread ("pid/tid"), each with its process
// kind and, for a thread, its name.
export function cpuTimes(root = String(process.pid)) {
  const processes = new Map();
  const threads = new Map();
  for (const pid of descendants(root)) {
    try {
      const kind = processKind(pid);
      processes.set(pid, { name: kind, seconds: cpuSeconds(statFields(`/proc/${pid}/stat`)) });
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const f = statFields(`/proc/${pid}/task/${tid}/stat`);
        threads.set(`${pid}/${tid}`, { name: `${kind}: ${f[0]}`, seconds: cpuSeconds(f) });
      }
    } catch {
      // Gone meanwhile.
    }
  }
  return { processes, threads };
}

// utime and stime are fields 14 and 15 of stat; f[0] is field 2.
const cpuSeconds = (f) => (Number(f[12]) + Number(f[13])) / TICKS_PER_S;

function descendants(root) {
  const parents = parentsOf();
  const found = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  found.delete(root);
  return found;
}

// CPU seconds used between two readings of one map, summed by name, largest first.
export function usedBetween(before, after) {
  const byName = new Map();
  for (const [key, now] of after) {
    const used = now.seconds - (before.get(key)?.seconds ?? 0);
    if (used > 0) {
      byName.set(now.name, (byName.get(now.name) ?? 0) + used);
    }
  }
  return [...byName].sort((a, b) => b[1] - a[1]);
}
