// A small static file server for the site, on the loopback only.
//
//   node serve.mjs DIR [--port N]
//
// Prints one line, the site's address, once it listens (port 0 or none: a
// free port), and stops on SIGINT or SIGTERM. A bad option: one line on
// stderr and status 2. Text and WebAssembly go compressed where the request
// accepts it (brotli, else gzip), each file compressed once while it stays
// the same; every answer carries an ETag, and a request that names it is
// answered 304 with no body.
import { createReadStream, readdirSync, readFileSync, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, isAbsolute, join, relative, resolve, sep } from "node:path";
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

// The file a request names, or null when it names nothing inside the root
// (after links are followed: a link out of the root serves nothing either).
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
  let file = join(root, path);
  const inside = (p) => {
    const r = relative(root, p);
    return r === "" || (r !== ".." && !r.startsWith(".." + sep) && !isAbsolute(r));
  };
  if (!inside(file)) {
    return null;
  }
  try {
    file = realpathSync(file);
    if (!inside(file)) {
      return null;
    }
    let stat = statSync(file);
    if (stat.isDirectory()) {
      file = join(file, "index.html");
      stat = statSync(file);
    }
    return stat.isFile() ? { file, size: stat.size, mtime: stat.mtimeMs } : null;
  } catch {
    return null;
  }
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) {
      response.writeHead(500, { "Content-Type": TYPES[".txt"] });
    }
    response.end();
  });
});

async function answer(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD", "Content-Type": TYPES[".txt"] });
    response.end("Only GET and HEAD.\n");
    return;
  }
  const found = fileFor(request.url);
  if (!found) {
    response.writeHead(404, { "Content-Type": TYPES[".txt"] });
    response.end("Not found.\n");
    return;
  }
  const type = extname(found.file).toLowerCase();
  const encoding = COMPRESSED.has(type) ? encodingFor(request.headers["accept-encoding"]) : null;
  const tag = `"${found.size.toString(36)}-${Math.floor(found.mtime).toString(36)}${encoding ? `-${encoding}` : ""}"`;
  const headers = {
    "Content-Type": TYPES[type] || "application/octet-stream",
    "Cache-Control": "no-cache",
    ETag: tag,
    Vary: "Accept-Encoding",
    "X-Content-Type-Options": "nosniff",
  };
  if (request.headers["if-none-match"]?.split(/\s*,\s*/).includes(tag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  let body = null;
  if (encoding) {
    body = await compressed(found, encoding);
    headers["Content-Encoding"] = encoding;
  }
  headers["Content-Length"] = body ? body.length : found.size;
  response.writeHead(200, headers);
  if (request.method === "HEAD") {
    response.end();
  } else if (body) {
    response.end(body);
  } else {
    const stream = createReadStream(found.file);
    stream.on("error", () => response.destroy());
    stream.pipe(response);
  }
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

// Each file's compressed bytes (a promise), made once while the file stays the same.
const made = new Map();
function compressed({ file, size, mtime }, encoding) {
  const key = `${encoding} ${file}`;
  const kept = made.get(key);
  if (kept && kept.size === size && kept.mtime === mtime) {
    return kept.body;
  }
  const body = ENCODERS[encoding](readFileSync(file));
  body.catch(() => made.delete(key));
  made.set(key, { size, mtime, body });
  return body;
}

// Every file a browser asks for compressed, made ready once the server
// listens, so that even a first load waits for none.
function warm(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      warm(path);
    } else if (entry.isFile() && COMPRESSED.has(extname(path).toLowerCase())) {
      const found = fileFor(`/${relative(root, path).split(sep).map(encodeURIComponent).join("/")}`);
      found && compressed(found, "br").catch(() => {});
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
