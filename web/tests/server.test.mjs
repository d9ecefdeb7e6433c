// The static server that script/web runs: types, paths outside its folder,
// bad options.
//
//   node server.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { commandLine, startServer, within } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { siteDir } = commandLine();
let server;

before(async () => {
  server = await startServer(siteDir);
});

after(() => server?.child.kill("SIGTERM"));

test("the static server", { timeout: 20000 }, async () => {
  const site = (path) => fetch(server.url + path);
  for (const [path, type] of [["fast/sample.wasm", "application/wasm"], ["page.js", "text/javascript"],
                              ["style.css", "text/css"], ["", "text/html"], ["no-such-file.txt", null]]) {
    const response = await site(path);
    assert.equal(response.status, type ? 200 : 404, path);
    if (type) {
      assert.ok(response.headers.get("content-type").startsWith(type), `${path}: ${response.headers.get("content-type")}`);
    }
  }

  // A file beside the served folder, asked for past the folder's edge.
  const top = mkdtempSync(join(tmpdir(), "serve-"));
  mkdirSync(join(top, "site"));
  writeFileSync(join(top, "site", "index.html"), "<p>inside</p>");
  writeFileSync(join(top, "secret.txt"), "outside");
  symlinkSync(join(top, "secret.txt"), join(top, "site", "link.txt"));
  const other = await startServer(join(top, "site"));
  try {
    const { port } = new URL(other.url);
    const raw = (path) => within(5000, `GET ${path}`, new Promise((resolve, reject) => {
      get({ host: "127.0.0.1", port, path }, (response) => {
        response.resume();
        resolve(response.statusCode);
      }).on("error", reject);
    }));
    for (const [path, status] of [["/index.html", 200], ["/../secret.txt", 404], ["/..%2fsecret.txt", 404],
                                  ["/%2e%2e/secret.txt", 404], ["/site/../../secret.txt", 404], ["/link.txt", 404]]) {
      assert.equal(await raw(path), status, path);
    }
  } finally {
    other.child.kill("SIGTERM");
    rmSync(top, { recursive: true, force: true });
  }

  for (const args of [["--bogus"], ["--port", "x"], []]) {
    const bad = spawn(process.execPath, [join(here, "..", "tools", "serve.mjs"), ...(args.length ? [siteDir] : []), ...args],
                      { stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    bad.stderr.on("data", (d) => { errors += d; });
    const status = await within(10000, "a bad option", new Promise((resolve) => bad.on("exit", resolve)));
    assert.equal(status, 2, args.join(" "));
    assert.equal(errors.trim().split("\n").length, 1, "one line on stderr");
  }
});
