// Every scripted session of the native suite through the page in Chromium,
// byte for byte, through its automation hook.
//
//   node sessions.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { checkSessions, closeSite, commandLine, openSite } from "./harness.mjs";

const { siteDir, sessions } = commandLine();
let server;
let browser;
let lab;

before(async () => {
  ({ server, browser, lab } = await openSite(siteDir));
});

after(() => closeSite({ server, browser }));

test("scripted sessions, byte for byte", { timeout: 30 * 60 * 1000 }, async (t) => {
  await checkSessions(t, lab, sessions());
});

test("no errors on the page", () => {
  assert.deepEqual(lab.errors, []);
});
