// A small static file server for the site, on the loopback only.
//
//   node serve.mjs DIR [--port N]
//
// Prints one line, the site's address, once it listens (port 0 or none: a
// free port), and stops on SIGINT or SIGTERM. A bad option: one line on
// stderr and status 2. Serves only files inside DIR once every link is
// followed, and no dotfile (.env, .git/). Text and WebAssembly go
// compressed where the request accepts it (brotli, else gzip), and say
// that they vary by it. Each file's ETag is a hash of its content, read
// once while the file stays the same one (device, inode, size, change and
// modification times); each content is compressed once. A request that
// names the ETag is answered 304 with no body. A download the browser
// drops closes its file.
import { readdirSync, realpathSync, statSync } from "node:fs";
import { open } from "node:fs/promises";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { extname, isAbsolute, join, relative, resolve, sep } from "node:path";
import { pipeline } from "node:stream";
import { promisify } from "node:util";
import { brotliCompress, constants as zlib, gzip } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".png": "image/png",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json",
  ".ico": "image/x-icon",
};

const COMPRESSED = new Set([".html", ".js", ".mjs", ".css", ".wasm", ".svg", ".json", ".txt", ".map"]);
// Off the main thread (zlib's own), so that compressing never holds a request.
const ENCODERS = {
  br: (bytes) => promisify(brotliCompress)(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 9,
                                                               [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  gzip: (bytes) => promisify(gzip)(bytes, { level: 9 }),
};

function usage(message) {
  process.stderr.write(`serve.mjs: ${message} (usage: node serve.mjs DIR [--port N])\n`);
  process.exit(2);
}

function parse(args) {
  let dir;
  let port = 0;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    let value;
    if (arg === "--port") {
      if (i + 1 >= args.length) {
        usage("--port needs a number");
      }
      value = args[++i];
    } else if (arg.startsWith("--port=")) {
      value = arg.slice("--port=".length);
    } else if (arg.startsWith("-")) {
      usage(`unknown option ${JSON.stringify(arg)}`);
    } else if (dir === undefined) {
      dir = arg;
      continue;
    } else {
      usage(`one folder only, not also ${JSON.stringify(arg)}`);
    }
    if (!/^\d{1,5}$/.test(value) || Number(value) > 65535) {
      usage(`--port needs a number from 0 to 65535, not ${JSON.stringify(value)}`);
    }
    port = Number(value);
  }
  if (dir === undefined) {
    usage("no folder given");
  }
  let root;
  try {
    root = realpathSync(resolve(dir));
    if (!statSync(root).isDirectory()) {
      throw new Error();
    }
  } catch {
    usage(`${JSON.stringify(dir)} is not a folder`);
  }
  return { root, port };
}

const { root, port } = parse(process.argv.slice(2));

// Whether `path`, relative to the root, stays inside it and names no
// dotfile (nor a file in a dot folder) on its way.
function allowed(path) {
  const r = relative(root, path);
  return !isAbsolute(r) && r.split(sep).every((part) => part === "" || !part.startsWith("."));
}

// The real path of the file a request names (a folder's index.html), or
// null when it names nothing allowed: every path is checked as asked and
// again once its links are followed, so that no link leads out of the
// root or to a dotfile.
function fileFor(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, "http://localhost").pathname);
  } catch {
    return null;
  }
  if (path.includes("\0")) {
    return null;
  }
  try {
    let file = join(root, path);
    for (let depth = 0; depth < 2 && allowed(file); depth++) {
      file = realpathSync(file);
      if (!allowed(file)) {
        return null;
      }
      if (!statSync(file).isDirectory()) {
        return file;
      }
      file = join(file, "index.html");
    }
  } catch {
    // nothing there
  }
  return null;
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) {
      response.writeHead(500, { "Content-Type": TYPES[".txt"] });
    }
    response.end();
  });
});

function notFound(response) {
  response.writeHead(404, { "Content-Type": TYPES[".txt"] });
  response.end("Not found.\n");
}

async function answer(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD", "Content-Type": TYPES[".txt"] });
    response.end("Only GET and HEAD.\n");
    return;
  }
  const file = fileFor(request.url);
  // The bytes sent are those of the file opened here, whatever is renamed
  // over it meanwhile; the stream that sends them closes it.
  const handle = file && await open(file, "r").catch(() => null);
  if (!handle) {
    notFound(response);
    return;
  }
  let streamed = false;
  try {
    streamed = await send(request, response, file, handle);
  } finally {
    if (!streamed) {
      await handle.close();
    }
  }
}

// Answers with the file open on `handle`: true when it is streamed, the
// stream then closing it.
async function send(request, response, file, handle) {
  const stat = await handle.stat({ bigint: true });
  if (!stat.isFile()) {
    notFound(response);
    return false;
  }
  const type = extname(file).toLowerCase();
  const encoding = COMPRESSED.has(type) ? encodingFor(request.headers["accept-encoding"]) : null;
  const content = await contentOf(file, handle, stat);
  const tag = `"${content.hash}${encoding ? `-${encoding}` : ""}"`;
  const headers = {
    "Content-Type": TYPES[type] || "application/octet-stream",
    "Cache-Control": "no-cache",
    ETag: tag,
    "X-Content-Type-Options": "nosniff",
  };
  // A cache must not give one encoding's body to a request for another.
  if (COMPRESSED.has(type)) {
    headers.Vary = "Accept-Encoding";
  }
  if (request.headers["if-none-match"]?.split(/\s*,\s*/).includes(tag)) {
    response.writeHead(304, headers);
    response.end();
    return false;
  }
  const body = encoding ? await encoded(content, encoding) : content.bytes;
  if (encoding) {
    headers["Content-Encoding"] = encoding;
  }
  headers["Content-Length"] = body ? body.length : Number(stat.size);
  response.writeHead(200, headers);
  if (request.method === "HEAD" || body) {
    response.end(request.method === "HEAD" ? undefined : body);
    return false;
  }
  // Ends both sides, however either ends: a dropped download closes the file.
  pipeline(handle.createReadStream({ start: 0 }), response, () => {});
  return true;
}

// The encoding to send: brotli where accepted, else gzip, else none.
function encodingFor(accepted = "") {
  const offered = new Map(accepted.split(",").map((part) => {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim().match(/^q=([\d.]+)$/)).find(Boolean);
    return [name, q ? Number(q[1]) : 1];
  }));
  return ["br", "gzip"].find((name) => (offered.get(name) ?? offered.get("*") ?? 0) > 0) ?? null;
}

// What is known of each file while it stays the same one: its identity,
// the hash of its content and, for a file sent compressed, its bytes.
const known = new Map();
// The compressed forms of each content, by encoding and hash: promises,
// each made once, whichever file or rebuild of it has that content.
const bodies = new Map();

// The file's identity: a rebuilt file is another inode, or the same one
// with a new change time, whatever its size and modification time.
const identityOf = (stat) => [stat.dev, stat.ino, stat.size, stat.mtimeNs, stat.ctimeNs].join(":");

// A file system whose clock ticks coarsely may give two writes within a
// tick the same change time: a file read within a second of its last
// change is read again next time (as git treats a racily clean file).
const settled = (stat) => stat.ctimeNs < (BigInt(Date.now()) - 1000n) * 1000000n;

// The file's hash and, for a file sent compressed, its bytes: any other
// is streamed from the file.
async function contentOf(file, handle, stat) {
  const identity = identityOf(stat);
  const kept = known.get(file);
  if (kept && kept.identity === identity && kept.settled) {
    return kept;
  }
  const bytes = await handle.readFile();
  const hash = createHash("sha256").update(bytes).digest("base64url").slice(0, 27);
  if (kept && kept.hash !== hash) {
    for (const encoding of Object.keys(ENCODERS)) {
      bodies.delete(`${encoding} ${kept.hash}`);
    }
  }
  const content = { identity, settled: settled(stat), hash, bytes: COMPRESSED.has(extname(file).toLowerCase()) ? bytes : null };
  known.set(file, content);
  return content;
}

// The content compressed, made once.
function encoded({ hash, bytes }, encoding) {
  const key = `${encoding} ${hash}`;
  if (!bodies.has(key)) {
    const body = ENCODERS[encoding](bytes);
    body.catch(() => bodies.delete(key));
    bodies.set(key, body);
  }
  return bodies.get(key);
}

// Every file a browser asks for compressed, made ready once the server
// listens, so that even a first load waits for none.
function warm(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.name.startsWith(".")) {
      continue;
    }
    if (entry.isDirectory()) {
      warm(path);
    } else if (entry.isFile() && COMPRESSED.has(extname(path).toLowerCase())) {
      prepare(path).catch(() => {});
    }
  }
}

async function prepare(path) {
  const file = fileFor(`/${relative(root, path).split(sep).map(encodeURIComponent).join("/")}`);
  if (file) {
    const handle = await open(file, "r");
    try {
      await encoded(await contentOf(file, handle, await handle.stat({ bigint: true })), "br");
    } finally {
      await handle.close();
    }
  }
}

server.on("error", (error) => {
  process.stderr.write(`serve.mjs: ${error.message}\n`);
  process.exit(1);
});

server.listen(port, "127.0.0.1", () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
  warm(root);
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  });
}
