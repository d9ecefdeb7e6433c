// The page in a browser, used as a person uses it: typing and pasting into
// the terminal, typing ahead of the program, the keyboard's way through the
// controls, copying, the stopwatch, Stop, Close input and Q, saving, output
// at any volume, the layout at common sizes, and what axe-core finds.
//
//   node page.test.mjs SITE_DIR SESSIONS_JSON
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";

import { ascending, closeSite, commandLine, expectedTree, insertLines, openPage, openSite, postedTree } from "./harness.mjs";

const { siteDir } = commandLine();
let server;
let browser;
let lab;
let page;

before(async () => {
  ({ server, browser, lab, page } = await openSite(siteDir));
});

after(() => closeSite({ server, browser }));

// Each node the SVG draws, in the order drawn (key order).
const drawnNodes = () => page.$$eval("svg.tree-svg circle.node", (nodes) =>
  nodes.map((n) => ({ date: n.dataset.date, depth: Number(n.dataset.depth), onPath: n.dataset.onPath === "true",
                      fill: n.getAttribute("fill") })));

// The terminal's lines as it shows them, wrapped rows marked.
const screenLines = () => lab.evaluate(5000, "reading the screen", () => {
  const buffer = window.lab.terminal.buffer.active;
  const lines = [];
  for (let i = 0; i < buffer.length; i++) {
    const line = buffer.getLine(i);
    lines.push({ text: line.translateToString(true), wrapped: line.isWrapped });
  }
  return lines;
});

async function typeLines(lines) {
  await page.click("#terminal");
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
    await lab.idle();
  }
}

// ---- Typing ---------------------------------------------------------------------

test("typing a date through the terminal, with a correction", { timeout: 60000 }, async () => {
  await lab.fresh("fast");
  await page.click("#terminal");
  for (const [keys, press] of [["i", "Enter"], ["3", "Enter"], ["7", "Enter"], ["20111", "Backspace"],
                               ["", "Enter"], ["d", "Enter"]]) {
    if (keys) {
      await page.keyboard.type(keys);
    }
    await page.keyboard.press(press);
    await lab.idle();
  }
  const out = (await lab.transcript()).toString("latin1");
  assert.match(out, /\n\s*3\/7\/2011\s*\n/, "D lists the date");
  assert.doesNotMatch(out, /20111/, "the echo and the correction stay out of the transcript");
  await lab.screenShows(/Your choice is: i\n/);  // the typed line is echoed

  // Backspace erases what was typed, never what the program wrote.
  await page.keyboard.type("ab");
  for (let i = 0; i < 6; i++) {
    await page.keyboard.press("Backspace");
  }
  const lines = await screenLines();
  const last = lines.map((l) => l.text.trimEnd()).filter(Boolean).pop();
  assert.equal(last, "Your choice is:", "the prompt survives Backspace");
});

test("typed ahead of the program: held, echoed where the program reads it, and timed from its own prompt",
     { timeout: 90000 }, async () => {
  await lab.fresh("slow");
  await lab.send(insertLines(ascending(30)));
  await lab.idle();
  await page.click("#terminal");
  // H on a chain of 30 takes the slow program a second or more: "d" and "x"
  // are typed once the page says it works.
  const began = Date.now();
  await page.keyboard.type("h");
  await page.keyboard.press("Enter");
  await page.waitForSelector('#run-status[data-state="working"]', { timeout: 15000 });
  const ahead = Date.now() - began;
  await page.keyboard.type("d");
  await page.keyboard.press("Enter");
  await page.keyboard.type("x");
  await lab.idle(60000);
  const wall = Date.now() - began;
  const session = (await lab.session()).toString("latin1");
  const transcript = (await lab.transcript()).toString("latin1");
  const choices = session.match(/Your choice is: [^\n]*\n/g).slice(-2);
  assert.deepEqual(choices, ["Your choice is: h\n", "Your choice is: d\n"], "each line echoed after its prompt");
  assert.equal(session.replace(/(Your choice is: )[hd]\n/g, "$1"), transcript,
               "the session is the transcript with the typed lines where they were read");
  await lab.screenShows(/Your choice is: x$/m);
  assert.match(transcript, /The height is 30\n/);

  // Two entries, each with its own time: H's from its Enter, D's from the
  // prompt it was read at; together they fill the wait, however long "d"
  // was typed after "h".
  const [d, h] = await lab.evaluate(5000, "the stopwatch", () => window.lab.timings().slice(0, 2));
  assert.match(d, /^D: 30 dates listed, /);
  assert.match(h, /^H: the height of 30 dates, /);
  const ms = (line) => {
    const [, figure, unit] = line.match(/, ([\d.]+)\s(ms|s)$/);
    return Number(figure) * (unit === "s" ? 1000 : 1);
  };
  assert.ok(ms(h) > ms(d), `${h}; ${d}`);
  assert.ok(ms(h) + ms(d) >= wall - ahead / 2,
            `${h}; ${d}: ${wall} ms from h's Enter to the prompt after d, d typed after ${ahead} ms`);
});

test("a pasted script of 1,000 lines", { timeout: 120000 }, async () => {
  // 250 distinct dates of 2000 in a scrambled but fixed order.
  const order = Array.from({ length: 250 }, (_, k) => (k * 97 + 31) % 250);
  const dates = order.map((k) => [1 + (k % 12), 1 + Math.floor(k / 12), 2000]);
  const script = insertLines(dates);
  const expected = expectedTree(dates);

  await lab.fresh("fast");
  // The last line has no line end: it stays in the line being typed.
  await lab.evaluate(10000, "pasting", (text) => window.lab.terminal.paste(text), script + "d");
  await lab.idle(60000);
  assert.equal(await page.textContent("#tree-size"), "250");
  assert.equal(await page.textContent("#tree-height"), String(expected.height));
  const drawn = (await drawnNodes()).map(({ date, depth, onPath }) => ({ date, depth, onPath }));
  assert.deepEqual(drawn, expected.nodes.map(({ date, depth, onPath }) => ({ date, depth, onPath })));
  const prompts = (await lab.transcript()).toString("latin1").split("Your choice is: ").length - 1;
  assert.equal(prompts, 251, "one menu per insertion, and the last");
  await lab.screenShows(/Your choice is: d$/m);
  await page.keyboard.press("Enter");
  await lab.idle();
  const listed = (await lab.transcript()).toString("latin1").match(/\d+\/\d+\/2000/g);
  assert.deepEqual(listed, expected.nodes.map((n) => n.date), "Enter sends it: D lists the dates in order");
});

// ---- Keys -------------------------------------------------------------------------

test("Tab leaves the terminal and reaches every control in order", { timeout: 30000 }, async () => {
  await lab.fresh("fast");
  await lab.send(insertLines(ascending(3)));
  await lab.idle();
  await page.focus('#program-switch [aria-checked="true"]');
  const order = [];
  for (let i = 0; i < 22; i++) {
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      const data = e.dataset;
      return e.id || (data.program ? `switch:${data.program}` : data.example ? `example:${data.example}`
        : data.watch ? `watch:${data.watch}` : data.view ?? (e.closest("#terminal") ? "terminal"
        : e.closest(".tree-drawing") ? "tree drawing" : e.closest(".answer") ? "answer"
        : e.getAttribute("href") ?? e.tagName));
    }));
    await page.keyboard.press("Tab");
  }
  // After an I, its steps' controls stand before the drawing.
  assert.deepEqual(order.slice(0, 21),
                   ["switch:fast", "stop", "close-input", "undo", "save", "save-session", "copy-link", "terminal",
                    "answer", "#cost-panel", "example:chain", "example:random", "example:balanced", "watch:back",
                    "watch:play", "watch:forward", "watch:end", "watch:speed", "fit", "zoom-in", "zoom-out"],
                   order.join(" "));
  assert.equal(order[21], "tree drawing");
});

test("Ctrl-C copies a selection, and without one stops the run", { timeout: 30000 }, async () => {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
  await lab.fresh("fast");
  await page.click("#terminal");
  await lab.evaluate(5000, "selecting", () => window.lab.terminal.selectAll());
  await page.keyboard.press("Control+c");
  const copied = await lab.evaluate(5000, "reading the clipboard", () => navigator.clipboard.readText());
  assert.match(copied, /MENU: Maintaining a Binary Search Tree/);
  assert.equal(await page.getAttribute("#run-status", "data-state"), "waiting", "the run goes on");
  await lab.evaluate(5000, "clearing the selection", () => window.lab.terminal.clearSelection());
  await page.keyboard.press("Control+c");
  await page.waitForSelector('#run-status[data-state="stopped"]', { timeout: 5000 });
});

// ---- The run's life -------------------------------------------------------------

test("Stop during a slow height that would take hours, its header shown meanwhile", { timeout: 90000 }, async () => {
  await lab.fresh("slow");
  await lab.send(insertLines(ascending(40)) + "h\n");
  await page.waitForSelector('#run-status[data-state="working"]', { timeout: 15000 });
  // What the program wrote before it set to work reaches the screen while
  // it works, not once it next waits.
  await lab.screenShows(/\[Calculate the HEIGHT of the binary search tree\]\n/, 2000);
  for (let i = 0; i < 3; i++) {
    await lab.responsive();
    await page.waitForTimeout(200);
  }
  await page.click("#stop");
  assert.equal(await page.textContent("#run-status"), "Stopped");
  await lab.screenShows(/Stopped/);
  assert.equal(await lab.evaluate(5000, "the stopped run's status", () => window.lab.exited()), null);
  await page.click("#new-run");
  await page.waitForSelector('#run-status[data-state="waiting"]', { timeout: 20000 });
  await lab.send("h\n");
  await lab.idle();
  assert.match((await lab.transcript()).toString("latin1"), /The height is 0\n/);
});

test("a slow E's trees reach the screen as they come, long before it ends", { timeout: 120000 }, async () => {
  await lab.fresh("slow");
  await lab.send("e\n1000\n");
  // Its 200 trees take the slow height seconds: the fifth is shown while it works.
  await lab.screenShows(/Tree #5\n/, 30000);
  const shown = await lab.evaluate(5000, "reading the screen", () => {
    const b = window.lab.terminal.buffer.active;
    return Array.from({ length: b.length }, (_, i) => b.getLine(i).translateToString(true)).join("\n");
  });
  assert.doesNotMatch(shown, /Tree #199\n/, "E still works");
  await lab.idle(120000);
  await lab.screenShows(/Tree #199\n/);
});

test("how a run ends: Close input, and Q", { timeout: 30000 }, async (t) => {
  for (const [how, state, status, note] of [
    ["close", "Ended: input closed", "input-ended", /The input ended, so the program ended \(exit status 1\)/],
    ["q", "Ended after Q", "quit", /ended after Q, with exit status 1, as it always ends/]]) {
    await t.test(how, async () => {
      await lab.fresh("fast");
      if (how === "close") {
        await page.click("#close-input");
      } else {
        await typeLines(["q"]);
      }
      assert.equal(await lab.evaluate(10000, "the program ending", () => window.lab.exited()), 1);
      assert.equal(await page.textContent("#run-status"), state);
      assert.equal(await page.getAttribute("#run-status", "data-state"), status);
      await lab.screenShows(note);
      assert.ok(await page.isDisabled("#stop"));
    });
  }
});

test("leaving a session that has input asks first; one without asks nothing", { timeout: 30000 }, async (t) => {
  for (const [typed, asks] of [["", false], ["h", true]]) {
    await t.test(typed ? "after a command" : "before any", async () => {
      const other = await openPage(browser, server.url);
      await other.idle();
      await other.page.click("#terminal");
      if (typed) {
        await other.page.keyboard.type(typed);
        await other.page.keyboard.press("Enter");
        await other.idle();
      }
      const dialogs = [];
      other.page.on("dialog", (dialog) => {
        dialogs.push(dialog.type());
        dialog.accept();
      });
      await other.page.close({ runBeforeUnload: true });
      await other.page.waitForEvent("close", { timeout: 5000 }).catch(() => {});
      assert.deepEqual(dialogs, asks ? ["beforeunload"] : []);
      await other.page.context().close();
    });
  }
});

test("the stopwatch times each command from its Enter to the next prompt", { timeout: 60000 }, async () => {
  await lab.fresh("fast");
  await typeLines(["i 3 7 2011", "d"]);
  assert.match((await lab.evaluate(5000, "the stopwatch", () => window.lab.timings()))[0],
               /^D: 1 date listed, [\d.]+\s(ms|s)$/);
  await typeLines(["t", "1000", "e", "50", "h"]);
  const timings = await lab.evaluate(5000, "the stopwatch", () => window.lab.timings());
  assert.match(timings[0], /^H: the height of [\d,]+ dates, [\d.]+\s(ms|s)$/);
  assert.match(timings[1], /^E: 200 trees of 50 dates, [\d.]+\s(ms|s)$/);
  assert.match(timings[2], /^T: 1,000 dates in and out, [\d.]+\s(ms|s)$/);
  assert.doesNotMatch((await lab.transcript()).toString("latin1"), / ms|[\d.]+ s\b/, "the program's bytes are its own");
});

test("Save transcript and Save session", { timeout: 30000 }, async () => {
  await lab.fresh("slow");
  await typeLines(["i 3 7 2011", "d", "h"]);
  const save = async (button) => {
    const [file] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), page.click(button)]);
    return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
  };
  const transcript = await save("#save");
  assert.equal(transcript.name, "transcript.txt");
  assert.ok(transcript.bytes.equals(await lab.transcript()), "the program's bytes, unchanged");
  const session = await save("#save-session");
  assert.equal(session.name, "session.txt");
  const text = session.bytes.toString("latin1");
  const typed = text.match(/Your choice is: [^\n]*\n/g);
  assert.deepEqual(typed, ["Your choice is: i 3 7 2011\n", "Your choice is: d\n", "Your choice is: h\n"]);
  assert.equal(text.replace(/(Your choice is: )[^\n]*\n/g, "$1"), transcript.bytes.toString("latin1"));
});

test("printed: the whole session in black instead of the terminal, no buttons, the tree on a page of its own, " +
     "the keys' colours kept", { timeout: 30000 }, async () => {
  await lab.fresh("slow");
  await typeLines(["i 3 7 2011", "i 1 1 2012", "d", "h"]);
  await page.emulateMedia({ media: "print" });
  try {
    await page.evaluate(() => dispatchEvent(new Event("beforeprint")));
    const printed = await page.evaluate(() => {
      const pre = document.getElementById("print-session");
      return {
        text: pre.textContent,
        colour: getComputedStyle(pre).color,
        terminal: document.querySelector(".terminal-frame").offsetParent !== null,
        buttons: [...document.querySelectorAll("button")].filter((b) => b.offsetParent !== null).length,
        treeBreak: getComputedStyle(document.getElementById("tree-panel")).breakBefore,
        // A printer leaves out backgrounds, the keys' colours, unless told.
        keys: [...document.querySelectorAll(".tree-key i, .legend .ramp, .cost-legend .swatch")]
          .map((e) => `${e.className}: ${getComputedStyle(e).printColorAdjust}`),
      };
    });
    assert.equal(printed.text, (await lab.session()).toString("latin1"));
    assert.equal(printed.colour, "rgb(0, 0, 0)");
    assert.deepEqual([printed.terminal, printed.buttons, printed.treeBreak], [false, 0, "page"]);
    assert.ok(printed.keys.length >= 6, printed.keys.join("; "));
    assert.deepEqual(printed.keys.filter((k) => !k.endsWith(": exact")), []);
  } finally {
    await page.evaluate(() => dispatchEvent(new Event("afterprint")));
    await page.emulateMedia({ media: "screen" });
  }
});

// ---- Undo and examples ---------------------------------------------------------------

// The posted tree's dates with their parents', a shape to compare.
const shape = () => page.evaluate(() => {
  const s = window.lab.tree();
  return s ? Array.from(s.dates, (d, i) => `${d} < ${s.parents[i] >= 0 ? s.dates[s.parents[i]] : "root"}`) : [];
});

const undoButton = () => page.evaluate(() => {
  const b = document.getElementById("undo");
  return { text: b.textContent, disabled: b.disabled, note: !document.getElementById("undo-note").hidden };
});

test("undo after I and after R gives the tree of the session without it; after a T it says it cannot", { timeout: 60000 },
     async () => {
  const dates = [[5, 5, 2015], [1, 2, 2009], [7, 4, 2013], [3, 7, 2011], [12, 1, 2010], [2, 2, 2016]];
  // The sessions without the commands, typed afresh: the trees to expect.
  await lab.fresh("fast");
  await lab.send(insertLines(dates));
  await lab.idle();
  const six = await shape();
  await lab.send("i\n8\n8\n2014\n");
  await lab.idle();
  const seven = await shape();
  // The session itself: the R of the root, which has two children, undone, then the I.
  await lab.fresh("fast");
  await lab.send(insertLines(dates));
  await lab.idle();
  await typeLines(["i 8 8 2014", "r 5 5 2015"]);
  assert.notDeepEqual(await shape(), seven);
  assert.deepEqual(await undoButton(), { text: "Undo", disabled: false, note: false });
  await page.click("#undo");
  await lab.idle();
  assert.deepEqual(await shape(), seven, "the R undone");
  await lab.screenShows(/Undone: R\. The session is typed again without it\./);
  await page.click("#undo");
  await lab.idle();
  assert.deepEqual(await shape(), six, "and the I");
  assert.equal((await lab.transcript()).toString("latin1").split("Your choice is: ").length - 1, 7,
               "six I commands and the prompt after them, the program's own bytes");

  await typeLines(["t 100", "i 1 1 2001"]);
  assert.deepEqual(await undoButton(), { text: "Replay without", disabled: false, note: true });
  assert.match(await page.innerText("#undo-note"), /drew random dates from the clock, so it cannot be undone exactly/);
  await page.click("#undo");
  await lab.idle();
  await lab.screenShows(/Replayed without I: a T or E before it drew its random dates from the clock/);
});

test("an example is typed in as I commands and undone at one go", { timeout: 60000 }, async () => {
  await lab.fresh("slow");
  await typeLines(["i 3 7 2011"]);
  await page.click('[data-example="chain"]');
  await lab.idle();
  const chain = await postedTree(page);
  assert.equal(chain.size, 25);
  assert.equal(chain.height, 25, "a chain");
  const session = (await lab.session()).toString("latin1");
  assert.equal(session.match(/Your choice is: i\n/g).length, 25, "25 I commands, echoed where the program read them");
  assert.match(session, /Your choice is: c\n/, "the date there before went first, by C");
  await page.click('[data-example="balanced"]');
  await lab.idle();
  const balanced = await postedTree(page);
  assert.deepEqual([balanced.size, balanced.height], [31, 5]);
  await page.click("#undo");
  await lab.idle();
  const back = await postedTree(page);
  assert.deepEqual([back.size, back.height], [25, 25], "the chain again, the whole example undone");
});

// ---- Switching ----------------------------------------------------------------------

test("switching programs keeps the work: the tree carried over as I commands, or left behind with a word",
     { timeout: 60000 }, async () => {
  const dates = [[5, 5, 2015], [1, 2, 2009], [7, 4, 2013], [3, 7, 2011], [12, 1, 2010], [2, 2, 2016]];
  const expected = expectedTree(dates);
  await lab.fresh("fast");
  await lab.send(insertLines(dates));
  await lab.idle();
  const before = (await lab.transcript()).length;

  // The program already running: nothing happens.
  await page.click('#program-switch [data-program="fast"]');
  await page.waitForTimeout(200);
  assert.equal((await lab.transcript()).length, before, "the same run goes on");
  assert.equal(await page.textContent("#tree-size"), "6");

  // Stay: nothing changes.
  await page.click('#program-switch [data-program="slow"]');
  await page.click('#switch-dialog button[value=""]');
  assert.equal(await page.getAttribute('#program-switch [data-program="fast"]', "aria-checked"), "true");
  assert.equal((await lab.transcript()).length, before);

  // Carry: the slow program types the same tree in as its own input.
  await page.click('#program-switch [data-program="slow"]');
  assert.match(await page.textContent("#switch-dialog"), /The fast program's tree holds 6 dates/);
  await page.click('#switch-dialog button[value="carry"]');
  await lab.screenShows(/Carrying 6 dates from the fast program, typed in as I commands\./);
  await lab.idle();
  const drawn = await drawnNodes();
  assert.deepEqual(drawn.map(({ date, depth }) => ({ date, depth })),
                   expected.nodes.map(({ date, depth }) => ({ date, depth })), "the same shape");
  const session = (await lab.session()).toString("latin1");
  assert.equal(session.match(/Your choice is: i\n/g)?.length, 6, "six I commands, echoed where the program read them");
  const shown = (await screenLines()).map((l) => l.text).join("\n");
  assert.doesNotMatch(shown, /Stopped/, "the old run's end is not the new run's news");
  await typeLines(["h"]);
  assert.match((await lab.transcript()).toString("latin1"), new RegExp(`The height is ${expected.height}\n`));

  // Start empty: the page says what was left behind.
  await page.click('#program-switch [data-program="fast"]');
  await page.click('#switch-dialog button[value="empty"]');
  await lab.screenShows(/The slow program's tree of 6 dates was left behind with its run\./);
  await lab.idle();
  assert.equal(await page.textContent("#tree-size"), "0");
});

// ---- Volume -------------------------------------------------------------------------

test("a T of 100,000 draws on the canvas without holding the page", { timeout: 120000 }, async () => {
  await lab.fresh("fast");
  await lab.send("t\n100000\n");
  const done = lab.idle(100000);
  let finished = false;
  done.then(() => { finished = true; }, () => { finished = true; });
  while (!finished) {
    await lab.responsive();
    await page.waitForTimeout(150);
  }
  await done;
  const size = Number((await page.textContent("#tree-size")).replace(/,/g, ""));
  assert.ok(size > 3000, `a large tree (${size} nodes)`);
  assert.ok(await page.isVisible("canvas.tree-canvas"));
  assert.equal(await page.$("svg.tree-svg"), null, "no SVG of that many nodes");
});

test("large D's, all shown: no note of output left out", { timeout: 120000 }, async () => {
  await lab.fresh("fast");
  await lab.send("t\n100000\n");
  await lab.idle(100000);
  // The terminal's own writes: the page's notes are strings, the program's bytes are not.
  await lab.evaluate(5000, "watching the notes", () => {
    const term = window.lab.terminal;
    const write = term.write.bind(term);
    window.notes = [];
    term.write = (data, done) => {
      if (typeof data === "string" && data.includes("not shown here")) {
        window.notes.push(data);
      }
      return write(data, done);
    };
  });
  // Each D is about a megabyte, a quarter of what may wait: six of them
  // never have anything left out.
  for (let k = 0; k < 6; k++) {
    await lab.send("d\n");
    await lab.idle(60000);
  }
  const notes = await lab.evaluate(5000, "the notes", () => { delete window.lab.terminal.write; return window.notes; });
  assert.deepEqual(notes, []);
  await lab.screenShows(/Your choice is: $/m);
});

test("D of about 900,000 dates does not freeze the page", { timeout: 300000 }, async () => {
  await lab.fresh("fast");
  await lab.send("t\n1000000\n");
  await lab.idle(200000);
  await lab.evaluate(5000, "watching the frames", () => {
    window.frameGaps = { last: performance.now(), most: 0, on: true };
    const tick = (now) => {
      const g = window.frameGaps;
      g.most = Math.max(g.most, now - g.last);
      g.last = now;
      if (g.on) {
        requestAnimationFrame(tick);
      }
    };
    requestAnimationFrame(tick);
  });
  await lab.send("d\n");
  await lab.idle(200000);
  const most = await lab.evaluate(5000, "the longest gap", () => { window.frameGaps.on = false; return window.frameGaps.most; });
  // A freeze is seconds; a busy machine may hold a frame for a fraction of one.
  assert.ok(most < 1500, `the longest gap between frames was ${Math.round(most)} ms`);
  const listed = (await lab.transcript()).toString("latin1").match(/\n ?\d+\/\d+\/\d+/g).length;
  assert.ok(listed > 800000, `every date is in the transcript (${listed})`);
  await lab.screenShows(/Your choice is: $/m);
});

// ---- Where the eye is -------------------------------------------------------------

const SIX = [[3, 7, 2011], [1, 2, 2009], [5, 5, 2015], [12, 1, 2010], [7, 4, 2013], [2, 2, 2016]];

// Where the answer strip, the prompt's row and the terminal's rows stand.
const placement = (sized) => sized.evaluate(5000, "measuring", () => {
  const t = window.lab.terminal;
  const box = document.getElementById("terminal");
  const style = getComputedStyle(box);
  const inner = box.getBoundingClientRect();
  const rows = document.querySelectorAll("#terminal .xterm-rows > div");
  const lastRow = rows[t.rows - 1].getBoundingClientRect();
  const strip = document.querySelector("#answer").getBoundingClientRect();
  return {
    cols: t.cols,
    prompt: rows[t.buffer.active.cursorY].getBoundingClientRect().bottom,
    rowsBottom: lastRow.bottom,
    boxBottom: inner.bottom - parseFloat(style.paddingBottom),
    strip: { top: strip.top, bottom: strip.bottom },
    text: document.querySelector(".answer-text").textContent,
    spoken: document.querySelector(".answer-spoken").textContent,
    wrapped: Array.from({ length: t.buffer.active.length }, (_, i) => t.buffer.active.getLine(i).isWrapped)
      .filter(Boolean).length,
  };
});

test("at every size each command's answer is in view, the rows fit the box and no menu line wraps",
     { timeout: 180000 }, async (t) => {
  // 1280×720 is 1920×1080 at 150 % zoom.
  // 1920×1080 at 125 %: its rows are a fraction of a pixel off the font's cell.
  for (const [width, height, scale = 1] of [[390, 844], [1024, 768], [1280, 720], [1280, 800], [1366, 768], [1920, 1080],
                                            [1536, 864, 1.25], [2560, 1440]]) {
    await t.test(`${width}×${height}${scale === 1 ? "" : ` at ${scale * 100} %`}`, async () => {
      const phone = width < 500;
      const sized = await openPage(browser, `${server.url}?program=slow`,
                                   { viewport: { width, height }, hasTouch: phone, isMobile: phone, deviceScaleFactor: scale });
      try {
        await sized.idle();
        await sized.send(insertLines(SIX));
        await sized.idle();
        await sized.page.click("#terminal");
        for (const [letter, answer] of [["d", /^\[DISPLAY the list\]:\n\n1\/2\/2009\n(.*\n){4} 2\/2\/2016$/],
                                        ["h", /^\[Calculate the HEIGHT of the binary search tree\]\nThe height is 3$/]]) {
          await sized.page.keyboard.type(letter);
          await sized.page.keyboard.press("Enter");
          await sized.idle();
          const at = await placement(sized);
          assert.match(at.text, answer, `${letter}: the strip`);
          assert.ok(at.strip.top >= -1 && at.strip.bottom <= height + 1,
                    `${letter}: the answer stands at ${Math.round(at.strip.top)}–${Math.round(at.strip.bottom)} px of ${height}`);
          assert.equal(at.spoken, at.text, `${letter}: read out as shown, without the menu`);
          assert.ok(at.rowsBottom <= at.boxBottom + 0.5,
                    `the last row ends at ${at.rowsBottom} px, the box at ${at.boxBottom}`);
          assert.ok(at.cols >= 84, `${at.cols} columns`);
          assert.equal(at.wrapped, 0, "no line wraps");
          if (!phone) {
            assert.ok(at.prompt <= height, `the prompt's row ends at ${Math.round(at.prompt)} px of ${height}`);
          }
        }
      } finally {
        await sized.page.context().close();
      }
    });
  }
});

test("a screen reader hears an answer of up to 12 lines whole, a longer one as its first, its count and its last",
     { timeout: 60000 }, async (t) => {
  // The slow program's D: a header, a blank line and a line a date.
  for (const [dates, lines, whole] of [[10, 12, true], [11, 13, false]]) {
    await t.test(`${lines} lines`, async () => {
      await lab.fresh("slow");
      await lab.send(insertLines(ascending(dates)));
      await lab.idle();
      await typeLines(["d"]);
      const shown = await page.textContent(".answer-text");
      const spoken = await page.textContent(".answer-spoken");
      assert.equal(shown.split("\n").length, lines);
      if (whole) {
        assert.equal(spoken, shown);
      } else {
        assert.equal(spoken, `[DISPLAY the list]: … ${lines} lines in all; the last: ${shown.split("\n").at(-1)}`);
      }
    });
  }
});

test("presenting at 1024×768: the drawing and the answer first, 18 px text in 84 columns, kept on reload",
     { timeout: 60000 }, async () => {
  const room = await openPage(browser, server.url, { viewport: { width: 1024, height: 768 }, hasTouch: true });
  try {
    const p = room.page;
    await room.idle();
    assert.equal(await p.$eval("#command-keys", (k) => getComputedStyle(k).display), "flex", "a touch screen's keys");
    await p.click("#present");
    await room.send(insertLines(SIX));
    await room.idle();
    await p.click("#terminal");
    await p.keyboard.type("h");
    await p.keyboard.press("Enter");
    await room.idle();
    const at = await placement(room);
    const laid = await p.evaluate(() => ({
      font: window.lab.terminal.options.fontSize,
      tops: ["#tree-panel", "#answer", "#terminal"].map((id) => document.querySelector(id).getBoundingClientRect().top),
      keys: getComputedStyle(document.getElementById("command-keys")).display,
      pressed: document.getElementById("present").getAttribute("aria-pressed"),
    }));
    assert.ok(laid.font >= 18, `${laid.font} px`);
    assert.ok(laid.tops[0] < laid.tops[1] && laid.tops[1] < laid.tops[2], `tree, answer, terminal at ${laid.tops}`);
    assert.deepEqual([laid.keys, laid.pressed], ["none", "true"]);
    assert.ok(at.cols >= 84 && at.wrapped === 0, `${at.cols} columns, ${at.wrapped} wrapped`);
    assert.ok(at.rowsBottom <= at.boxBottom + 0.5, `the last row ends at ${at.rowsBottom} px, the box at ${at.boxBottom}`);
    assert.match(at.text, /is currently: 3$/);
    assert.deepEqual(await room.seriousViolations(), []);
    await p.reload();
    await p.waitForFunction(() => window.lab);
    assert.equal(await p.evaluate(() => window.lab.presenting()), true, "kept for the visit");
    await p.click("#present");
    assert.equal(await p.evaluate(() => window.lab.presenting()), false);
  } finally {
    await room.page.context().close();
  }
});

test("Help opens beside the session, which goes on", { timeout: 30000 }, async () => {
  await lab.fresh("fast");
  await typeLines(["i 3 7 2011"]);
  const before = await lab.transcript();
  const [help] = await Promise.all([page.context().waitForEvent("page"), page.click(".lede a[href='help.html']")]);
  await help.waitForLoadState();
  assert.match(help.url(), /help\.html$/);
  assert.match(await help.textContent("h1"), /Help/);
  await help.close();
  assert.ok((await lab.transcript()).equals(before));
  assert.equal(await page.textContent("#tree-size"), "1");
});

// ---- What axe-core finds ------------------------------------------------------------

test("axe-core finds nothing serious", { timeout: 120000 }, async (t) => {
  const steps = [
    ["at load", async () => {}],
    ["after New run", async () => { await page.click("#close-input"); await lab.idle(); await page.click("#new-run"); }],
    ["after switching to slow", async () => { await page.click('[data-program="slow"]'); }],
    ["after H and E", async () => { await typeLines(["i 3 7 2011", "h", "e", "100"]); }],
  ];
  await lab.fresh("fast");
  for (const [when, step] of steps) {
    await t.test(when, async () => {
      await step();
      await lab.idle();
      assert.deepEqual(await lab.seriousViolations(), []);
    });
  }
});

test("axe-core finds nothing serious in dark mode", { timeout: 60000 }, async () => {
  const dark = await openPage(browser, server.url, { colorScheme: "dark" });
  try {
    await dark.idle();
    assert.equal(await dark.page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), true);
    await dark.send(insertLines(ascending(5)) + "h\ne\n100\n");
    await dark.idle();
    assert.deepEqual(await dark.seriousViolations(), []);
  } finally {
    await dark.page.context().close();
  }
});

test("no errors on the page", () => {
  assert.deepEqual(lab.errors, []);
});
