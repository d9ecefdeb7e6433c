// The console the programs' WebAssembly build reads and writes under node:
// the process's standard input and output, byte for byte. In a browser the
// page's worker sets Module.webConsole before the program loads.

// main is started here rather than by the runtime: a main that waited for
// input (Asyncify) returns its status only when it is done, and exit(status)
// must wait for that (Module.onExit then reports it; node exits with it).
Module["noInitialRun"] = true;
Module["onRuntimeInitialized"] = function () {
  const status = Module["_main"](0, 0);
  if (Asyncify.currData) {
    Asyncify.whenDone().then((done) => exit(done));
  } else {
    exit(status);
  }
};
if (typeof Module["webConsole"] === "undefined" && typeof process === "object" && process.versions &&
    process.versions.node) {
  // Node has a fetch of its own, which cannot read a file path: give the
  // module its binary instead.
  Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "sample.wasm"));
  Module["webConsole"] = (function () {
    const fs = require("fs");
    const chunks = [];
    let ended = false;
    let wake = null;
    const woken = () => { if (wake) { const w = wake; wake = null; w(); } };
    process.stdin.on("data", (data) => { chunks.push(new Uint8Array(data)); woken(); });
    process.stdin.on("end", () => { ended = true; woken(); });
    process.stdin.on("error", () => { ended = true; woken(); });
    return {
      read: async function (capacity) {
        while (chunks.length === 0 && !ended) {
          await new Promise((resolve) => { wake = resolve; });
        }
        if (chunks.length === 0) {
          return null;
        }
        let chunk = chunks[0];
        if (chunk.length > capacity) {
          chunks[0] = chunk.subarray(capacity);
          chunk = chunk.subarray(0, capacity);
        } else {
          chunks.shift();
        }
        return chunk;
      },
      write: function (bytes) {
        // A pipe that is full answers EAGAIN: wait for it rather than drop bytes.
        for (let done = 0; done < bytes.length;) {
          try {
            done += fs.writeSync(1, bytes, done, bytes.length - done);
          } catch (error) {
            if (error.code !== "EAGAIN") {
              throw error;
            }
          }
        }
      },
      wantsTree: function () { return false; },
      commandEnded: function () {},
      tree: function () {},
      experiment: function () {},
    };
  })();
}
