// The static server that script/web runs: types, paths outside its folder,
// bad options, compression by Accept-Encoding and 304 for what the browser
// already has.
//
//   node server.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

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

// A GET with the given headers: its status, headers and raw (undecoded) body.
function raw(url, headers) {
  return within(10000, `GET ${url}`, new Promise((resolve, reject) => {
    get(url, { headers }, (response) => {
      const chunks = [];
      response.on("data", (c) => chunks.push(c));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    }).on("error", reject);
  }));
}

test("compressed by Accept-Encoding, and 304 for a file the browser has", { timeout: 30000 }, async () => {
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
  for (const path of ["xterm/xterm.js", "fast/sample.wasm", "index.html"]) {
    const file = readFileSync(join(siteDir, path));
    const tags = new Set();
    for (const [accept, expected] of [["gzip, deflate, br", "br"], ["gzip", "gzip"], ["br;q=0, gzip", "gzip"],
                                      ["identity", "none"], [undefined, "none"]]) {
      const headers = accept ? { "Accept-Encoding": accept } : {};
      const first = await raw(server.url + path, headers);
      assert.equal(first.status, 200, `${path} (${accept})`);
      assert.equal(first.headers["content-encoding"] ?? "none", expected, `${path} (${accept})`);
      assert.ok(decode[expected](first.body).equals(file), `${path} (${accept}): the file itself`);
      if (expected !== "none") {
        assert.ok(first.body.length < file.length * 0.6, `${path}: ${first.body.length} of ${file.length} bytes`);
      }
      assert.equal(Number(first.headers["content-length"]), first.body.length);
      const tag = first.headers.etag;
      tags.add(tag);
      const again = await raw(server.url + path, { ...headers, "If-None-Match": tag });
      assert.equal(again.status, 304, `${path} (${accept}) again`);
      assert.equal(again.body.length, 0);
      assert.equal((await raw(server.url + path, { ...headers, "If-None-Match": '"other"' })).status, 200);
    }
    assert.equal(tags.size, 3, `${path}: one tag per encoding`);
  }
});
