// Writes the assembled site as one self-contained HTML file that runs with
// nothing else: opened from disk (file://), sent as an attachment, or put on
// any host. The page's modules are bundled (esbuild) and inline, so are its
// styles, the terminal library and the icon; the files it loads at run time
// (the workers, both programs) are embedded as base64 for program-loader.js
// to hand out as data: URLs, since a page opened from disk may fetch nothing.
//
//   node one-file.mjs SITE_DIR OUT_FILE
//
// Fails, naming it, on any file the page refers to that this does not embed.
import { readFileSync, writeFileSync } from "node:fs";
import { extname, join } from "node:path";

import { build } from "esbuild";

// The files the page loads once it runs, by the paths it asks
// program-loader.js for; `bundle`: a module whose imports are folded in.
const RUN_TIME_FILES = [
  { path: "program-worker.js" },
  { path: "law-worker.js", bundle: true },
  { path: "fast/sample.js" },
  { path: "fast/sample.wasm" },
  { path: "slow/sample.js" },
  { path: "slow/sample.wasm" },
];

const TYPES = { ".js": "text/javascript", ".wasm": "application/wasm", ".svg": "image/svg+xml", ".css": "text/css" };

function fail(message) {
  process.stderr.write(`one-file.mjs: ${message}\n`);
  process.exit(1);
}

async function bundled(file) {
  const result = await build({ entryPoints: [file], bundle: true, format: "esm", minify: true, write: false,
                               charset: "utf8", logLevel: "silent" });
  return result.outputFiles[0].text;
}

// Text that goes inside <script> or <style> as it stands: it must not end
// the element early.
function inlined(text, tag, name) {
  if (new RegExp(`</${tag}`, "i").test(text) || (tag === "script" && /<!--/.test(text))) {
    fail(`${name} cannot be put inline: it holds "</${tag}" or "<!--"`);
  }
  return text;
}

async function onePage(site) {
  const read = (path) => readFileSync(join(site, path));
  const text = (path) => read(path).toString("utf8");
  // Each tag becomes a placeholder first: what is left can then be checked
  // for references before the (async) bundles are filled in.
  const parts = [];
  const placeholder = (part) => `\u0000${parts.push(part) - 1}\u0000`;
  const html = text("index.html")
    .replace(/<script data-served-only>[\s\S]*?<\/script>\s*/g, "")
    .replace(/<link rel="icon" href="([^"]+)"/g, (_, path) =>
      `<link rel="icon" href="${placeholder(`data:${TYPES[extname(path)]};base64,${read(path).toString("base64")}`)}"`)
    .replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, path) =>
      `<style>\n${placeholder(inlined(text(path), "style", path))}\n</style>`)
    .replace(/<script (?:defer )?src="([^"]+)"><\/script>/g, (_, path) =>
      `<script>\n${placeholder(inlined(text(path), "script", path))}\n</script>`)
    .replace(/<script type="module" src="([^"]+)"><\/script>/g, (_, path) =>
      `<script type="module">\n${placeholder(bundled(join(site, path)).then((js) => inlined(js, "script", path)))}\n</script>`);
  // The help page goes inside, shown when its address is the fragment #help.
  const help = text("help.html").match(/<main class="help">([\s\S]*)<\/main>/)[1]
    .replace('<a href="./">Back to the page</a>', '<a href="#">Back to the page</a>');
  // Inside the page, help opens in place rather than in a second page.
  const withHelp = html.replace(/href="help\.html" target="_blank" rel="noopener"/g, 'href="#help"')
    .replace(/\s*<span class="new-tab">[^<]*<\/span>/g, "")
    .replace("</body>", () => `<section id="help" class="help help-inside">${help}</section>\n</body>`);
  const left = withHelp.match(/\s(?:src|href)="(?!#|https?:|\u0000)[^"]*"/);
  if (left) {
    fail(`index.html refers to${left[0]}, which is not embedded`);
  }
  if (!html.includes("</body>")) {
    fail("index.html has no </body>");
  }
  parts.push(runTimeFiles(site));
  const filled = await Promise.all(parts);
  return withHelp.replace("</body>", () => `\u0000${parts.length - 1}\u0000</body>`)
    .replace(/\u0000(\d+)\u0000/g, (_, k) => filled[k]);
}

async function runTimeFiles(site) {
  const elements = [];
  for (const file of RUN_TIME_FILES) {
    const path = join(site, file.path);
    const bytes = file.bundle ? Buffer.from(await bundled(path)) : readFileSync(path);
    elements.push(`<script type="application/x-site-file" data-path="${file.path}" ` +
                  `data-type="${TYPES[extname(file.path)]}">${bytes.toString("base64")}</script>\n`);
  }
  return elements.join("");
}

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  process.stderr.write("usage: node one-file.mjs SITE_DIR OUT_FILE\n");
  process.exit(2);
}
try {
  writeFileSync(out, await onePage(site));
} catch (error) {
  fail(error.message);
}
