#!/usr/bin/env python3
"""bst-check on our two programs, where every behaviour must hold, and on
broken variants of them, each built from our sources with one planted
fault: the behaviour named for the fault fails, with evidence that says
what broke, and nothing unrelated fails.

  variants.py ours BST-CHECK FAST SLOW       every group, at full size, and
                                             the JUnit file read back
  variants.py interrupt BST-CHECK            SIGINT ends every program started
  variants.py list                           one line a variant: NAME ROLE FILE serial|shared
  variants.py plant NAME SOURCE-ROOT OUT     writes FILE with its fault planted
  variants.py check NAME BST-CHECK PROGRAM   runs bst-check on the variant

A planted text that is no longer in its file stops the build with a message
naming the variant: the table below must follow the sources.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Faults: each must fail its behaviour, with evidence that says what broke.
# name: (program, file, [(text, planted text)], behaviour that must fail
#        (or a list of (behaviour, evidence) that must all fail), what its
#        evidence says, other behaviours the same fault may fail[, bst-check's
#        options, for a variant judged otherwise than by default])
# The robustness chain is shorter than a user's run of bst-check: typing it
# costs the square of its length, and every variant is checked whole.
CHAIN = "20000"
CHAIN_SHOWN = "20,000"

VARIANTS = {
    "menu-typo-corrected": (
        "fast", "console/Texts.cpp",
        [("Preforms some experiements", "Performs some experiements")],
        "fixed/fast/every tree command", "the texts differ from line 13", r"fixed/fast/"),
    "slow-height-linear": (
        "slow", "console/Texts.cpp",
        [(".height = &BST::recomputingHeight,", ".height = &BST::height,")],
        "cost/slow/H's time on chains doubles per date", "does not double per date",
        # E measures with the program's height: the same fault.
        r"random/slow/E measures"),
    "fast-height-exponential": (
        "fast", "console/Texts.cpp",
        [(".height = &BST::height,", ".height = &BST::recomputingHeight,")],
        "cost/fast/H's time on chains grows linearly", "exponential",
        # H on the robustness chain then never ends: the same fault.
        r"robust/fast/a chain|random/fast/E measures"),
    "day-order-reversed": (
        "fast", "tree/BST.cpp",
        [("namespace {\n", "namespace {\n\n"
          "bool dayReversed(const Date& a, const Date& b) {\n"
          "    return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day > b.day;\n"
          "}\n"),
         ("if (date < node->date) {", "if (dayReversed(date, node->date)) {"),
         ("} else if (node->date < date) {", "} else if (dayReversed(node->date, date)) {")],
        "random/fast/T then D: random dates, ascending, the old tree gone", "not ascending",
        # D lists the sessions' dates of one month out of order.
        r"fixed/fast/(removals|the order on dates)"),
    "time-test-keeps-the-tree": (
        "fast", "console/TimeTest.cpp",
        [("run.mainTree.clear();", "")],
        "random/fast/T then D: random dates, ascending, the old tree gone", "T kept the tree", r"random/fast/T of"),
    "quit-with-status-0": (
        "fast", "console/Menu.cpp",
        [("#include <ctime>\n", "#include <cstdlib>\n#include <ctime>\n"),
         ("return Outcome::Quit;", "std::exit(0);")],
        [("fixed/fast/every tree command", "exit status 0, 1 is due"),
         (f"robust/fast/a chain of {CHAIN_SHOWN} dates: listed, H right, Q's status", "Q with the chain in place")],
        None, r"fixed/fast/"),
    "end-of-input-loops": (
        "fast", "console/Menu.cpp",
        [("if (!(in >> letter)) {\n            break;", "if (!(in >> letter)) {\n            continue;")],
        "robust/fast/end of input at the menu", "still writing|no end", r"fixed/fast/"),
    "leaf-removal-loses-the-subtree": (
        "fast", "tree/BST.cpp",
        [("link = std::move(node.right);", "link.reset();")],
        "fixed/fast/removals: a leaf, one child on either side, two children, the root",
        "the texts differ",
        # T's removals that hit such a node lose dates too, years at a time.
        r"random/fast/(T|randomize)|fixed/fast/dates that differ only in the year"),
    "sd-over-n-minus-1": (
        "fast", "console/Summary.cpp",
        [("std::sqrt(squares / count)", "std::sqrt(squares / (count - 1))")],
        "random/fast/E: the summary from the printed heights", "standard deviation printed", None),
    "leap-every-fourth-year": (
        "fast", "dates/Date.cpp",
        [("return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);", "return year % 4 == 0;")],
        "fixed/fast/the calendar rule on typed dates", "the texts differ",
        # T then lists 29 February of 1900-like years, now and then.
        r"random/fast/(T then D|randomize)"),
    "year-0-accepted": (
        "fast", "dates/Date.cpp",
        [("if (year == 0) {\n        return false;\n    }", "")],
        "fixed/fast/the calendar rule on typed dates", "the texts differ", None),
    "negative-year-without-sign": (
        "fast", "dates/Date.cpp",
        [("<< date.year <<", "<< (date.year < 0 ? -date.year : date.year) <<")],
        "fixed/fast/the calendar rule on typed dates", "the texts differ", None),
    "fixed-seed": (
        "fast", "console/Menu.cpp",
        [("seedRandom(static_cast<std::uint64_t>(std::time(nullptr)));", "seedRandom(42);")],
        "random/fast/seeded once from the clock: heights differ within a run and across runs",
        "the seed does not come from the clock", None),
    "slow-e-single-visit": (
        "slow", "console/Experiments.cpp",
        [("heights[i] = (run.experimentTree.*run.variant.height)();", "heights[i] = run.experimentTree.height();")],
        "random/slow/E measures with the program's own height", "as with the single-visit height", None),
    "fast-e-recomputing": (
        "fast", "console/Experiments.cpp",
        [("heights[i] = (run.experimentTree.*run.variant.height)();",
          "heights[i] = run.experimentTree.recomputingHeight();")],
        "random/fast/E measures with the program's own height", "as with the recomputing height", None,
        # Its E takes some 10 s of the 60 s a fast program's E is given:
        # three times that, so that a stall of the machine is no verdict.
        ["--only", "fixed", "--only", "random", "--only", "robust", "--slowdown", "3"]),
    "time-test-without-deletions": (
        "fast", "console/TimeTest.cpp",
        [("run.mainTree.remove(date);", "static_cast<void>(date);")],
        "random/fast/T's two batches: as many listed as insertions less removals leave", "removals are not", None),
    "randomize-never-year-0": (
        "fast", "dates/RandomDates.cpp",
        [("date.year = nextRandom(engine);", "date.year = nextRandom(engine);\n    date.year += date.year == 0 ? 1 : 0;")],
        "random/fast/randomize's years: 0 to 32767, year 0 among them, uniform", "no date of year 0", None),
    "february-always-28": (
        "fast", "dates/RandomDates.cpp",
        [("% monthLength(date.month, date.year) + 1;", "% (date.month == 2 ? 28 : monthLength(date.month, date.year)) + 1;")],
        "random/fast/randomize's months and days by their law, 29 February in leap years", "29 February", None),
    "goodbye-after-quit": (
        "fast", "console/Menu.cpp",
        [('run.out << "[QUIT]:" << std::endl;', 'run.out << "[QUIT]:" << std::endl << "goodbye" << std::endl;')],
        "fixed/fast/every tree command", "the texts differ", r"fixed/fast/|robust/fast/a chain"),
    "fast-height-quadratic": (
        "fast", "tree/BST.cpp",
        [("        ++levels;\n        next.clear();",
          "        ++levels;\n        for (int spin = 0; spin < levels; ++spin) {\n            asm volatile(\"\");\n"
          "        }\n        next.clear();")],
        "cost/fast/H's time on chains grows linearly", "not linear", r"robust/fast/a chain"),
    # Faults of the judging itself: each variant is caught only while the
    # checker decides on the p-value, sees a repeated date, and drives the
    # dialogue back to the menu before D.
    "heights-one-too-tall": (
        "fast", "console/Experiments.cpp",
        [("out << heights[i] << std::endl;", "out << heights[i] + 1 << std::endl;")],
        [("random/fast/E: 200 heights of n = 100 by the exact law", r"p = \d"),
         ("random/fast/E: 200 heights of n = 1000 by the exact law", r"p = \d")],
        None, r"random/fast/E: the summary|fixed/fast/"),
    "leaves-listed-twice": (
        "fast", "tree/BST.cpp",
        [("        writeToConsole(node->date, out);\n        out << ' ';\n",
          "        writeToConsole(node->date, out);\n        out << ' ';\n"
          "        if (!node->left && !node->right) {\n            writeToConsole(node->date, out);\n"
          "            out << ' ';\n        }\n")],
        "random/fast/T then D: random dates, ascending, the old tree gone", "listed twice",
        r"fixed/fast/|random/fast/(T|randomize)|robust/fast/a chain"),
    # A checker that joins the doubling's bounds by "or" passes this one.
    "slow-height-triples": (
        "slow", "tree/BST.cpp",
        [("    return recomputedSubtreeHeight(recomputedSide(a, b) == TreeSide::Left ? left : right, evaluations, above + 1);",
          "    static_cast<void>(recomputedSubtreeHeight(recomputedSide(a, b) == TreeSide::Left ? left : right, evaluations, 0));\n"
          "    return recomputedSubtreeHeight(recomputedSide(a, b) == TreeSide::Left ? left : right, evaluations, above + 1);")],
        "cost/slow/H's time on chains doubles per date", r"not by doubling per date: time ∝ 2\^\(1\.[4-9]",
        None, ["--only", "cost"]),
    # A p-value from the wrong tail gives these p = 1.
    "randomize-never-december": (
        "fast", "dates/RandomDates.cpp",
        [("date.month = nextRandom(engine) % 12 + 1;", "date.month = nextRandom(engine) % 11 + 1;")],
        "random/fast/randomize's months and days by their law, 29 February in leap years", r"months: chi-square",
        r"random/fast/(T's two batches|randomize's extreme cells)"),
    # Days that pass their chi-square hide a 29 February at half its rate.
    "february-29-at-half-rate": (
        "fast", "dates/RandomDates.cpp",
        [("% monthLength(date.month, date.year) + 1;",
          "% monthLength(date.month, date.year) + 1;\n"
          "    if (date.month == 2 && date.day == 29 && nextRandom(engine) % 2 == 0) {\n"
          "        date.day = nextRandom(engine) % 28 + 1;\n    }")],
        "random/fast/randomize's months and days by their law, 29 February in leap years", r"29 February: \d+ listed",
        None),
    # A port that ends with status 0 is not ours byte for byte and status.
    "exact-port-exits-0": (
        "fast", "console/Menu.cpp",
        [("#include <ctime>\n", "#include <cstdlib>\n#include <ctime>\n"),
         ("return Outcome::Quit;", "std::exit(0);")],
        "fixed/fast/every tree command", "exit status 0, 1 is due", r"fixed/fast/", ["--exact", "--only", "fixed"]),
    "search-ignores-the-year": (
        "fast", "tree/BST.cpp",
        [("    return root != nullptr && *findLink(*root, date);",
          "    for (const TreeNode* node = root == nullptr ? nullptr : root->get(); node != nullptr;\n"
          "         node = date < node->date ? node->left.get() : node->right.get()) {\n"
          "        if (node->date.month == date.month && node->date.day == date.day) {\n"
          "            return true;\n        }\n    }\n    return false;")],
        "fixed/fast/dates that differ only in the year", "the texts differ", None),
    "time-test-inserts-one-more": (
        "fast", "console/TimeTest.cpp",
        [("    // All insertion dates are drawn before any removal date.\n    for (std::int32_t i = 0; i < count; ++i) {",
          "    // All insertion dates are drawn before any removal date.\n    for (std::int32_t i = 0; i <= count; ++i) {")],
        "random/fast/T of 1, 2 and 10, then D: that many dates", r"T of 1: 2 listed", r"fixed/fast/"),
    "randomize-never-the-top-year": (
        "fast", "dates/RandomDates.cpp",
        [("date.year = nextRandom(engine);", "date.year = nextRandom(engine);\n    date.year -= date.year == 32767 ? 1 : 0;")],
        "random/fast/randomize's extreme cells: year 32767, December, the 31st of each long month",
        "no date of year 32767", None),
    "bad-n-clears-the-tree": (
        "fast", "console/Experiments.cpp",
        [("if (read == ReadResult::Value) {\n            break;\n        }",
          "if (read == ReadResult::Value) {\n            break;\n        }\n        run.mainTree.clear();")],
        "robust/fast/letters as E's n", "the tree was not kept", r"robust/fast/a number of 40 digits as E's n"),
}

# Behaviours a fault leaves not judged, their verdicts resting on one it
# fails: randomize's law is read off the dates T leaves, which are not T's
# when their count is wrong.
NOT_JUDGED = {"time-test-without-deletions": r"random/fast/randomize's"}

# Choices left open, handled otherwise than ours: nothing may fail, and
# bst-check notes what it saw.
# name: (program, file, [(text, planted text)], what the notes must say[,
#        bst-check's options, for a variant judged otherwise than by default])
OPEN_CHOICES = {
    # Every line and every piece of text its own write, as a program that
    # flushes at every line break: a command's fixed cost many times ours,
    # which must not bend the timed verdicts.
    "flushes-every-line": (
        "fast", "console/Menu.cpp",
        [("    RunState run{in, out, err, variant, limits, mainTree, experimentTree, currentDate, watcher};",
          "    out << std::unitbuf;\n    RunState run{in, out, err, variant, limits, mainTree, experimentTree, currentDate, watcher};"),
         ('        out << variant.menu << "Your choice is: " << std::flush;',
          "        for (std::size_t from = 0, end; from < variant.menu.size(); from = end) {\n"
          "            end = std::min(variant.menu.find('\\n', from), variant.menu.size() - 1) + 1;\n"
          "            out << variant.menu.substr(from, end - from);\n        }\n"
          '        out << "Your choice is: " << std::flush;')],
        "", ["--only", "cost", "--only", "random"]),
    # The usual read-then-skip-a-character loop: one prompt again for each
    # byte it cannot read, then on with the dialogue.
    "re-asks-per-character": (
        "fast", "dates/ReadInteger.cpp",
        [("in.ignore(std::numeric_limits<std::streamsize>::max(), '\\n');", "in.ignore(1);")],
        "a date's figure that cannot be read"),
    "search-prompt-reworded": (
        "fast", "console/Menu.cpp",
        [('"Please enter the date to search for:"', '"Which date shall I look for? "')],
        "S's prompt: \"Which date shall I look for? \""),
    "end-of-input-status-0": (
        "fast", "console/Menu.cpp",
        [("if (!(in >> letter)) {\n            break;", "if (!(in >> letter)) {\n            out << std::flush;\n            return 0;"),
         ("if (commandFor(letter)(run) != Outcome::Continue) {\n            break;\n        }",
          "const Outcome outcome = commandFor(letter)(run);\n        if (outcome == Outcome::InputEnded) {\n"
          "            out << std::flush;\n            return 0;\n        }\n"
          "        if (outcome != Outcome::Continue) {\n            break;\n        }")],
        "end of input: exit status 0, nothing more written"),
    "quit-text-at-end-of-input": (
        "fast", "console/Menu.cpp",
        [("if (!(in >> letter)) {\n            break;", "if (!(in >> letter)) {\n            out << \"[QUIT]:\\n\";\n            break;")],
        "end of input: exit status 1, then \"[QUIT]:\\n\""),
    "bad-token-skipped": (
        "fast", "dates/ReadInteger.cpp",
        [("in.ignore(std::numeric_limits<std::streamsize>::max(), '\\n');", "std::string token;\n    in >> token;"),
         ("#include <limits>\n", "#include <limits>\n#include <string>\n")],
        "a date's figure that cannot be read"),
    "e-back-to-menu-after-bad-n": (
        "fast", "console/Experiments.cpp",
        [("if (read == ReadResult::Value) {\n            break;\n        }",
          "if (read == ReadResult::Value) {\n            break;\n        }\n        return Outcome::Continue;")],
        "E's n that cannot be read"),
    "t-back-to-menu-after-bad-count": (
        "fast", "console/TimeTest.cpp",
        [("if (read == ReadResult::End) {\n            return Outcome::InputEnded;\n        }",
          "if (read == ReadResult::End) {\n            return Outcome::InputEnded;\n        }\n"
          "        if (read == ReadResult::Refused) {\n            return Outcome::Continue;\n        }")],
        "T's count that cannot be read"),
}



def planting(name):
    """(program, file, replacements) of a fault or of an open choice."""
    return (VARIANTS.get(name) or OPEN_CHOICES[name])[:3]


def timed(name):
    """Whether the variant is judged on a timed behaviour: it runs alone."""
    if "cost" in (options(name) or []):
        return True
    return name in VARIANTS and any(b.startswith("cost/") or "own height" in b for b, _ in musts(name))


def musts(name):
    must, says = VARIANTS[name][3:5]
    return must if isinstance(must, list) else [(must, says)]


def options(name):
    """bst-check's options for the variant, when it is judged otherwise than by default."""
    entry, at = (VARIANTS[name], 6) if name in VARIANTS else (OPEN_CHOICES[name], 4)
    return entry[at] if len(entry) > at else None


def notes_point_elsewhere(table):
    """The problems of the notes under a failed row that send the reader to
    another row for a shared difference: each must name a row above it that
    shows a difference, never its own row."""
    problems, shown, row = [], set(), None
    for line in table.splitlines():
        fails = re.match(r"^\S+\s+\S+\s+(.*?)\s+FAILS\s", line)
        if fails:
            row = fails.group(1)
            continue
        if line.startswith("    expected:") and row:
            shown.add(row)
        note = re.match(r'^    the same difference as under "(.*)"$', line)
        if note and (note.group(1) == row or note.group(1) not in shown):
            problems.append(f"under {row!r}, the note sends the reader to {note.group(1)!r}, which shows no difference"
                            if note.group(1) != row else f"under {row!r}, the note names its own row")
    return problems


def plant(name, root, out):
    _, path, replacements = planting(name)
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    for old, new in replacements:
        if text.count(old) != 1:
            sys.exit(f"planted variant {name}: {path} holds {text.count(old)} times, not once, the text {old!r}; "
                     "update check/tests/variants.py")
        text = text.replace(old, new)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


UNJUDGED = set()  # the behaviours not judged in the last JUnit file read


def verdicts(junit):
    """{'group/program/behaviour': (holds, evidence)} from a JUnit file, and
    the problems of its counts: the root's and each suite's tests= and
    failures= against the testcases they hold."""
    found, problems = {}, []
    UNJUDGED.clear()
    root = ET.parse(junit).getroot()
    all_cases = all_failures = 0
    for suite in root.iter("testsuite"):
        cases = suite.findall("testcase")
        failures = sum(1 for case in cases if case.find("failure") is not None)
        all_cases += len(cases)
        all_failures += failures
        if suite.get("tests") != str(len(cases)) or suite.get("failures") != str(failures):
            problems.append(f"JUnit suite {suite.get('name')} counts {suite.get('tests')} tests, "
                            f"{suite.get('failures')} failures; it holds {len(cases)} and {failures}")
        for case in cases:
            key = suite.get("name").replace(".", "/") + "/" + case.get("name")
            failure = case.find("failure")
            found[key] = (failure is None, case.findtext("system-out") if failure is None else failure.get("message"))
            if case.find("skipped") is not None:
                UNJUDGED.add(key)
    if root.get("tests") != str(all_cases) or root.get("failures") != str(all_failures):
        problems.append(f"JUnit root counts {root.get('tests')} tests, {root.get('failures')} failures; "
                        f"its suites hold {all_cases} and {all_failures}")
    return found, problems


def sanitized():
    """bst-check's options for programs built with the sanitizers: their
    options passed on, and no memory limit (AddressSanitizer's shadow memory
    alone is terabytes of address space)."""
    names = [n for n in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS") if n in os.environ]
    return [a for n in names for a in ("--env", n)] + (["--max-memory", "none"] if names else [])


def run_check(bst_check, args):
    with tempfile.TemporaryDirectory() as scratch:
        junit = os.path.join(scratch, "results.xml")
        run = subprocess.run([bst_check, *args, *sanitized(), "--chain", CHAIN, "--junit", junit],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        found, problems = verdicts(junit)
    print(run.stdout, run.stderr)
    return run, found, problems


def check(name, bst_check, program):
    role = planting(name)[0]
    # The timed group runs only for the variants it judges: beside other
    # tests under load its timings say nothing of a planted fault.
    groups = [] if timed(name) else ["--only", "fixed", "--only", "random", "--only", "robust"]
    run, found, problems = run_check(bst_check, [f"--{role}", program, *(options(name) or groups)])
    problems += notes_point_elsewhere(run.stdout)
    if name in OPEN_CHOICES:
        note = OPEN_CHOICES[name][3]
        failed = [key for key, (holds, _) in found.items() if not holds]
        problems += [f"{key} failed: {found[key][1]}" for key in failed]
        if run.returncode != 0:
            problems.append(f"bst-check ended with status {run.returncode}, 0 being due")
        if note not in run.stdout:
            problems.append(f"the notes under the table do not say {note!r}")
    else:
        related = VARIANTS[name][5]
        if run.returncode != 1:
            problems.append(f"bst-check ended with status {run.returncode}, 1 being due")
        for must, says in musts(name):
            if must not in found or found[must][0]:
                problems.append(f"{must} did not fail")
            elif says and not re.search(says, found[must][1] or ""):
                problems.append(f"{must}: the evidence does not say /{says}/: {found[must][1]}")
        named = {must for must, _ in musts(name)}
        if name in NOT_JUDGED:
            due = {key for key in found if re.match(NOT_JUDGED[name], key)}
            problems += [f"{key} was judged: it rests on a behaviour that fails" for key in sorted(due - UNJUDGED)]
        for key, (holds, evidence) in found.items():
            if not holds and key not in named and not (related and re.match(related, key)):
                problems.append(f"{key} failed too, unrelated: {evidence}")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


def listed(bst_check, *args):
    out = subprocess.run([bst_check, "--list", *args], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in out.splitlines()[1:]]


def ours(bst_check, fast, slow):
    problems = []
    behaviours = len(listed(bst_check))
    # --only keeps the groups named and nothing else.
    for only in (["fixed"], ["cost", "robust"]):
        groups = set(listed(bst_check, *[a for g in only for a in ("--only", g)]))
        if groups != set(only):
            problems.append(f"--list --only {' '.join(only)} lists the groups {sorted(groups)}")
    # --exact judges the sessions alone otherwise: the other groups run once.
    for exact in ([], ["--exact", "--only", "fixed"]):
        with tempfile.TemporaryDirectory() as scratch:
            junit = os.path.join(scratch, "results.xml")
            run = subprocess.run([bst_check, "--fast", fast, "--slow", slow, "--junit", junit, *exact, *sanitized()],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
            found, counted = verdicts(junit)
            root = ET.parse(junit).getroot()
        print(run.stdout, run.stderr)
        problems += counted + [f"{key} failed{' with --exact' if exact else ''}"
                               for key, (holds, _) in found.items() if not holds]
        if run.returncode != 0:
            problems.append(f"bst-check {' '.join(exact)} ended with status {run.returncode}, 0 being due")
        due = behaviours if not exact else len(listed(bst_check, "--only", "fixed"))
        if len(found) != due or root.get("tests") != str(due):
            problems.append(f"the JUnit file holds {len(found)} behaviours ({root.get('tests')} counted); "
                            f"--list names {due}")
        if not exact:
            if "Left open, as seen" not in run.stdout:
                problems.append("no notes of the choices left open under the table")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


def interrupt(bst_check):
    """Interrupted, bst-check ends every program it started, group and all,
    and still writes its JUnit file, what it did not judge skipped."""
    import signal
    import time
    marker = "sleep 31.4159"
    sleeping = lambda: [int(pid) for pid in os.listdir("/proc") if pid.isdigit() and _cmdline(pid) == marker]
    running = lambda: len(sleeping())
    # No pipe of ours held open by what may be left behind.
    scratch = tempfile.mkdtemp()
    junit = os.path.join(scratch, "results.xml")
    child = subprocess.Popen([bst_check, "--fast", sys.executable, "--run", f"sh -c '{marker}' {{}}", "--only", "fixed",
                              "--junit", junit],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if running():
            break
        time.sleep(0.05)
    started = running()
    child.send_signal(signal.SIGINT)
    child.wait(timeout=10)
    time.sleep(0.2)
    left = running()
    print(f"{started} programs running, {left} left after SIGINT; bst-check ended with {child.returncode}")
    for pid in sleeping():  # what this test started and bst-check left
        os.kill(pid, signal.SIGKILL)
    skipped = 0
    if os.path.exists(junit):
        skipped = sum(1 for case in ET.parse(junit).getroot().iter("testcase") if case.find("skipped") is not None)
    print(f"the JUnit file {'holds ' + str(skipped) + ' behaviours not judged' if os.path.exists(junit) else 'is missing'}")
    shutil.rmtree(scratch)
    return 0 if started > 0 and left == 0 and child.returncode == -signal.SIGINT and skipped > 0 else 1


def _cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def main(argv):
    if argv[1:2] == ["list"]:
        for name in [*VARIANTS, *OPEN_CHOICES]:
            role, path, _ = planting(name)
            print(name, role, path, "serial" if timed(name) else "shared")
        return 0
    if argv[1:2] == ["plant"] and len(argv) == 5:
        plant(*argv[2:])
        return 0
    if argv[1:2] == ["check"] and len(argv) == 5:
        return check(*argv[2:])
    if argv[1:2] == ["interrupt"] and len(argv) == 3:
        return interrupt(argv[2])
    if argv[1:2] == ["ours"] and len(argv) == 5:
        return ours(*argv[2:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
