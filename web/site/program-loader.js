// Where the page's own files come from, and each program compiled once per
// page load. On a served site they are files beside this module; in the
// one-file page they are embedded in it (a page opened from disk may fetch
// nothing) and handed out as data: URLs: opened from disk, Chromium lets a
// worker import no blob: URL, nor start a module worker from one.
//
//   loadProgram(which)  "fast" or "slow": Promise<{module, scriptUrl}>, the
//                       program's compiled WebAssembly.Module and the URL of
//                       its emscripten script; the same promise every time
//   assetUrl(path)      the URL of one of the site's files, e.g. "program-worker.js"

// The one-file page holds each file as <script type="application/x-site-file"
// data-path="PATH" data-type="MIME">BASE64</script>.
const EMBEDDED = "application/x-site-file";

const programs = new Map();

export function loadProgram(which) {
  let loading = programs.get(which);
  if (!loading) {
    loading = compile(`${which}/sample.wasm`).then((module) => ({ module, scriptUrl: assetUrl(`${which}/sample.js`) }));
    // A load that failed (the network, say) is tried afresh by the next run.
    loading.catch(() => programs.delete(which));
    programs.set(which, loading);
  }
  return loading;
}

export function assetUrl(path) {
  const file = embedded(path);
  return file ? `data:${file.dataset.type};base64,${file.textContent.trim()}` : new URL(path, import.meta.url).href;
}

async function compile(path) {
  const file = embedded(path);
  if (file) {
    return WebAssembly.compile(decoded(file));
  }
  const response = await fetch(assetUrl(path));
  if (!response.ok) {
    throw new Error(`${path}: ${response.status} ${response.statusText}`);
  }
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

function decoded(file) {
  const text = atob(file.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}
