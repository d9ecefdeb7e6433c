// How long a program of the WebAssembly build takes to hand the page a big
// tree: a T of 100,000 dates, then 20 unknown commands, each of which posts
// the tree as it stands (about 98,700 nodes). Each time runs from the read
// of the command's line to the posted value, structured-cloned as the
// worker's postMessage would, under node. With a second folder, the same
// runs of a reference build alternate with this one's.
//
//   node web/tools/post-bench.mjs "BUILD/Solutions/Fast Solution" [REFERENCE_FOLDER]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import vm from "node:vm";

const RUNS = 3;
const POSTS = 20;

// One run of the program in the folder (sample.js, sample.wasm), in this
// process, which the program's exit ends: prints the times of its posts
// after the first two.
function runHere(folder) {
  return new Promise((resolve) => {
    const lines = ["t\n", "100000\n", ...Array(POSTS + 1).fill("x\n"), "q\n"];
    const times = [];
    let readAt = 0;
    globalThis.require = createRequire(import.meta.url);
    globalThis.__dirname = folder;
    globalThis.Module = {
      wasmBinary: fs.readFileSync(path.join(folder, "sample.wasm")),
      webConsole: {
        read: async () => {
          readAt = performance.now();
          const line = lines.shift();
          return line ? new TextEncoder().encode(line) : null;
        },
        write: () => {},
        wantsTree: () => true,
        commandEnded: () => {},
        experiment: () => {},
        tree: (snapshot) => {
          structuredClone(snapshot);
          times.push(performance.now() - readAt);
        },
      },
      onExit: () => resolve(console.log(JSON.stringify(times.slice(2)))),
    };
    vm.runInThisContext(fs.readFileSync(path.join(folder, "sample.js"), "utf8"));
  });
}

// Each run in a process of its own (which ends with the programs' status, 1).
const run = (folder) => JSON.parse(spawnSync(process.execPath, [new URL(import.meta.url).pathname, "--one", folder],
                                             { encoding: "utf8" }).stdout);

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// The runs of each folder in turn, RUNS rounds, and each folder's figures.
function measure(folders) {
  const results = new Map(folders.map((f) => [f, []]));
  for (let r = 0; r < RUNS; r++) {
    for (const folder of folders) {
      results.get(folder).push(...run(folder));
    }
  }
  for (const [folder, times] of results) {
    console.log(`${folder}: median ${median(times).toFixed(1)} ms, fastest ${Math.min(...times).toFixed(1)} ms ` +
                `(${times.length} posts)`);
  }
}

const args = process.argv.slice(2);
if (args[0] === "--one") {
  await runHere(args[1]);
} else if (args.length === 0) {
  console.error("usage: post-bench.mjs PROGRAM_FOLDER [REFERENCE_FOLDER]");
  process.exit(2);
} else {
  measure(args);
}
