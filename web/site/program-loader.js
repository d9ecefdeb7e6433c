// Where the page's own files come from, each fetched at most once per page
// load: a program's module is compiled once, and the scripts its workers run
// are kept as blob: URLs, so that a New run or a switch back fetches nothing.
// On a served site the files lie beside this module; in the one-file page
// they are embedded in it (a page opened from disk may fetch nothing) and
// handed out as data: URLs, since from disk Chromium lets a worker import no
// blob: URL, nor start a module worker from one.
//
//   loadProgram(which)  "fast" or "slow": Promise<{module, scriptUrl}>, the
//                       program's compiled WebAssembly.Module and the URL of
//                       its emscripten script; the same promise every time
//   assetUrl(path)      the URL of one of the site's files, e.g. "program-worker.js";
//                       once loadProgram has resolved, the program worker's
//                       URL is one that fetches nothing

// The one-file page holds each file as <script type="application/x-site-file"
// data-path="PATH" data-type="MIME">BASE64</script>.
const EMBEDDED = "application/x-site-file";

const programs = new Map();
const scripts = new Map();  // path -> Promise of the URL it is kept at
const keptUrls = new Map();  // path -> that URL, once there

export function loadProgram(which) {
  let loading = programs.get(which);
  if (!loading) {
    loading = Promise.all([compile(`${which}/sample.wasm`), kept(`${which}/sample.js`), kept("program-worker.js")])
      .then(([module, scriptUrl]) => ({ module, scriptUrl }));
    // A load that failed (the network, say) is tried afresh by the next run.
    loading.catch(() => programs.delete(which));
    programs.set(which, loading);
  }
  return loading;
}

export function assetUrl(path) {
  return keptUrls.get(path) ?? embeddedUrl(path) ?? new URL(path, import.meta.url).href;
}

// A script every run's worker loads, fetched once.
function kept(path) {
  let url = scripts.get(path);
  if (!url) {
    url = embeddedUrl(path) ? Promise.resolve(embeddedUrl(path)) : fetched(path)
      .then((response) => response.arrayBuffer())
      .then((bytes) => URL.createObjectURL(new Blob([bytes], { type: "text/javascript" })));
    url.then((u) => keptUrls.set(path, u), () => scripts.delete(path));
    scripts.set(path, url);
  }
  return url;
}

async function fetched(path) {
  const response = await fetch(assetUrl(path));
  if (!response.ok) {
    throw new Error(`${path}: ${response.status} ${response.statusText}`);
  }
  return response;
}

async function compile(path) {
  const file = embedded(path);
  if (file) {
    return WebAssembly.compile(decoded(file));
  }
  const response = await fetched(path);
  // Compiling while the bytes arrive needs the wasm type; a server that
  // sends another still gets its program compiled, from the whole body.
  if (response.headers.get("Content-Type")?.startsWith("application/wasm")) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

function embedded(path) {
  return [...document.querySelectorAll(`script[type="${EMBEDDED}"]`)].find((s) => s.dataset.path === path);
}

function embeddedUrl(path) {
  const file = embedded(path);
  return file ? `data:${file.dataset.type};base64,${file.textContent.trim()}` : undefined;
}

function decoded(file) {
  const text = atob(file.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}
