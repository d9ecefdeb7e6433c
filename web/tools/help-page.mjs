// Writes the page's help (docs/page-help.md) as the site's help.html, in the
// page's own style. A paragraph that points into the developers' guide,
// which is not on the site, is left out: its link would lead nowhere, and
// the sentence without it says nothing.
//
//   node help-page.mjs HELP_MD OUT_HTML
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

import { marked } from "marked";

export function helpBody(markdown) {
  return marked.parse(markdown).replace(/<p>(?:(?!<\/p>)[\s\S])*?<a href="[^"#:]*\.md(?:#[^"]*)?">[\s\S]*?<\/p>\n?/g, "");
}

export function helpPage(body) {
  return `<!doctype html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <meta name="color-scheme" content="light dark">
  <title>Help: the page of the two programs</title>
  <meta name="description" content="How to use the page: the programs' menu, the tree's drawing and the cost panel.">
  <link rel="icon" href="favicon.svg" type="image/svg+xml">
  <link rel="stylesheet" href="style.css">
</head>
<body>
  <main class="help">
    <p><a href="./">Back to the page</a></p>
${body}
  </main>
</body>
</html>
`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [source, out] = process.argv.slice(2);
  if (!source || !out) {
    process.stderr.write("usage: node help-page.mjs HELP_MD OUT_HTML\n");
    process.exit(2);
  }
  writeFileSync(out, helpPage(helpBody(readFileSync(source, "utf8"))));
}
