// The page's help as the site serves it: every paragraph of docs/page-help.md
// but those that point into the developers' guide, each link one that
// leads somewhere on the page or the site.
//
//   node --test web/tests/help.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";

import { helpBody } from "../tools/help-page.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const markdown = readFileSync(join(here, "..", "..", "docs", "page-help.md"), "utf8");

test("no sentence is left without the link it was about", () => {
  const body = helpBody(markdown);
  assert.doesNotMatch(body, /guide for developers/, "the developers' pointer is left out whole");
  assert.deepEqual([...body.matchAll(/href="([^"]*)"/g)].map((m) => m[1]).filter((href) => !/^(#|https?:)/.test(href)), []);
  // Everything else is there: each section of the help.
  for (const heading of markdown.matchAll(/^## (.*)$/gm)) {
    assert.match(body, new RegExp(`<h2[^>]*>${heading[1]}</h2>`));
  }
});

test("a paragraph with a link into the docs goes, its neighbours stay", () => {
  const body = helpBody("First.\n\nSee [the guide](web.md#tests) for more.\n\nLast, [here](#help).\n");
  assert.equal(body, '<p>First.</p>\n<p>Last, <a href="#help">here</a>.</p>\n');
});
