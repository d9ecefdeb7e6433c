// Folds the page's ES modules into one file each for the page and for the
// law's worker, in the assembled site: one request instead of thirty, and
// compressed as one, so that a first load stays small on the wire. Each
// bundle replaces its entry point, minified, with a linked source map for
// the browser's tools; the modules folded in leave the site.
//
//   node bundle-page.mjs SITE_DIR
import { rmSync } from "node:fs";
import { join, relative } from "node:path";

import { build } from "esbuild";

// The modules a page or a worker loads by their own URL.
const ENTRY_POINTS = ["page.js", "law-worker.js"];

const [site] = process.argv.slice(2);
if (!site) {
  process.stderr.write("usage: node bundle-page.mjs SITE_DIR\n");
  process.exit(2);
}
try {
  const folded = new Set();
  for (const entry of ENTRY_POINTS) {
    const path = join(site, entry);
    const result = await build({ entryPoints: [path], outfile: path, allowOverwrite: true, bundle: true, format: "esm",
                                 minify: true, sourcemap: "linked", sourcesContent: true, charset: "utf8",
                                 metafile: true, logLevel: "silent" });
    for (const input of Object.keys(result.metafile.inputs)) {
      folded.add(relative(site, input));
    }
  }
  for (const file of folded) {
    if (!ENTRY_POINTS.includes(file)) {
      rmSync(join(site, file));
    }
  }
} catch (error) {
  process.stderr.write(`bundle-page.mjs: ${error.message}\n`);
  process.exit(1);
}
