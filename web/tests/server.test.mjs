// The static server that script/web runs: types, paths outside its folder
// and dotfiles, bad options, compression by Accept-Encoding and 304 for
// what the browser already has, a rebuilt file served anew, and downloads
// dropped by the hundred under a low limit of open files.
//
//   node server.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync, utimesSync,
         writeFileSync } from "node:fs";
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
  mkdirSync(join(top, "site", "sub"));
  symlinkSync(join(top, "secret.txt"), join(top, "site", "sub", "index.html"));
  // What a folder served from a working copy may hold beside the site.
  writeFileSync(join(top, "site", ".env"), "TOKEN=1");
  mkdirSync(join(top, "site", ".git"));
  writeFileSync(join(top, "site", ".git", "config"), "[core]");
  symlinkSync(join(top, "site", ".env"), join(top, "site", "env.txt"));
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
                                  ["/%2e%2e/secret.txt", 404], ["/site/../../secret.txt", 404], ["/link.txt", 404],
                                  ["/sub/", 404], ["/sub/index.html", 404], ["/.env", 404], ["/%2eenv", 404],
                                  ["/.git/config", 404], ["/.git/", 404], ["/env.txt", 404]]) {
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
      // Else a cache between would hand one encoding's body to a browser that asked for another.
      for (const answer of [first, again]) {
        assert.match(answer.headers.vary ?? "", /\bAccept-Encoding\b/i, `${path} (${accept}): Vary`);
      }
      assert.equal((await raw(server.url + path, { ...headers, "If-None-Match": '"other"' })).status, 200);
    }
    assert.equal(tags.size, 3, `${path}: one tag per encoding`);
  }
});

// A site of its own in a temporary folder, served by a server that may
// open only `descriptors` files at once.
async function ownSite(descriptors, files) {
  const dir = mkdtempSync(join(tmpdir(), "serve-"));
  for (const [name, content] of Object.entries(files)) {
    writeFileSync(join(dir, name), content);
  }
  const child = spawn("sh", ["-c", `ulimit -n ${descriptors} && exec "$0" "$@"`, process.execPath,
                             join(here, "..", "tools", "serve.mjs"), dir], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await within(10000, "the static server", new Promise((resolve, reject) => {
    let seen = "";
    child.stdout.on("data", (d) => {
      seen += d;
      if (seen.includes("\n")) {
        resolve(seen.trim());
      }
    });
    child.on("exit", (status) => reject(new Error(`the static server ended with status ${status}`)));
  }));
  return { dir, url, child, stop: () => { child.kill("SIGTERM"); rmSync(dir, { recursive: true, force: true }); } };
}

test("a file rebuilt with the same size is served as it now is", { timeout: 30000 }, async () => {
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
  const before = "export const built = 'first';\n".repeat(200);
  const rebuilt = "export const built = 'again';\n".repeat(200);
  // Each with its times kept (cp -p, an unpacked archive: npm's are all of
  // 1985), in place or renamed over the old one.
  const kept = new Date("1985-10-26T08:15:00Z");
  const rebuilds = {
    "in-place.js": (file) => writeFileSync(file, rebuilt),
    "renamed.js": (file) => {
      writeFileSync(file + ".new", rebuilt);
      renameSync(file + ".new", file);
    },
  };
  const site = await ownSite(1024, Object.fromEntries(Object.keys(rebuilds).map((name) => [name, before])));
  try {
    for (const name of Object.keys(rebuilds)) {
      utimesSync(join(site.dir, name), kept, kept);
    }
    const served = async (name) => {
      const answers = {};
      for (const [accept, encoding] of [["br", "br"], ["gzip", "gzip"], [undefined, "none"]]) {
        const answer = await raw(site.url + name, accept ? { "Accept-Encoding": accept } : {});
        answers[encoding] = { tag: answer.headers.etag, text: decode[encoding](answer.body).toString() };
      }
      return answers;
    };
    // A file changed within the last second is read anew each time: these
    // are let settle, so that what the server keeps of them is what is tried.
    await new Promise((resolve) => setTimeout(resolve, 1100));
    for (const [name, rebuild] of Object.entries(rebuilds)) {
      const file = join(site.dir, name);
      const first = await served(name);
      rebuild(file);
      utimesSync(file, kept, kept);
      const again = await served(name);
      for (const encoding of ["br", "gzip", "none"]) {
        assert.equal(first[encoding].text, before, `${name}, ${encoding}: before`);
        assert.equal(again[encoding].text, rebuilt, `${name}, ${encoding}: the rebuilt file`);
        assert.notEqual(again[encoding].tag, first[encoding].tag, `${name}, ${encoding}: a new ETag`);
      }
    }
  } finally {
    site.stop();
  }
});

test("downloads dropped by the hundred leave no file open", { timeout: 120000 }, async () => {
  // 3 MB that go uncompressed, streamed from the file; 64 descriptors at most.
  const site = await ownSite(64, { "big.bin": Buffer.alloc(3000000, 7), "index.html": "<p>still here</p>" });
  try {
    const open = () => readdirSync(`/proc/${site.child.pid}/fd`).length;
    await raw(site.url + "index.html", {});
    const before = open();
    for (let i = 0; i < 400; i++) {
      await within(10000, `dropped download ${i + 1}`, new Promise((resolve, reject) => {
        const request = get(site.url + "big.bin", (response) => {
          response.once("data", () => {
            request.destroy();
            resolve();
          });
        });
        request.on("error", reject);
      }));
    }
    const page = await raw(site.url + "index.html", {});
    assert.equal(page.body.toString(), "<p>still here</p>");
    // Each dropped download's file and socket are closed once the server sees it go.
    const deadline = Date.now() + 10000;
    while (open() > before + 2 && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(open() <= before + 2, `${open()} descriptors open, ${before} before`);
  } finally {
    site.stop();
  }
});
