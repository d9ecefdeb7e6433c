#!/usr/bin/env python3
"""bst-check on our two programs, where every behaviour must hold, and on
broken variants of them, each built from our sources with one planted
fault: the behaviour named for the fault fails, with evidence that says
what broke, and nothing unrelated fails.

  variants.py ours BST-CHECK FAST SLOW       every group, at full size, and
                                             the JUnit file read back
  variants.py list                           one line a variant: NAME ROLE FILE
  variants.py plant NAME SOURCE-ROOT OUT     writes FILE with its fault planted
  variants.py check NAME BST-CHECK PROGRAM   runs bst-check on the variant

A planted text that is no longer in its file stops the build with a message
naming the variant: the table below must follow the sources.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# name: (program, file, [(text, planted text)], behaviour that must fail,
#        what its evidence says, other behaviours the same fault may fail)
VARIANTS = {
    "menu-typo-corrected": (
        "fast", "console/Texts.cpp",
        [("Preforms some experiements", "Performs some experiements")],
        "fixed/fast/every tree command", "the texts differ from line 13", r"fixed/fast/"),
    "slow-height-linear": (
        "slow", "console/Texts.cpp",
        [(".height = &BST::recomputingHeight,", ".height = &BST::height,")],
        "cost/slow/H's time on chains doubles per date", "does not double per date", None),
    "fast-height-exponential": (
        "fast", "console/Texts.cpp",
        [(".height = &BST::height,", ".height = &BST::recomputingHeight,")],
        "cost/fast/H's time on chains grows linearly", "exponential",
        # H on the robustness chain then never ends: the same fault.
        r"robust/fast/a chain"),
    "day-order-reversed": (
        "fast", "tree/BST.cpp",
        [("namespace {\n", "namespace {\n\n"
          "bool dayReversed(const Date& a, const Date& b) {\n"
          "    return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day > b.day;\n"
          "}\n"),
         ("if (date < node->date) {", "if (dayReversed(date, node->date)) {"),
         ("} else if (node->date < date) {", "} else if (dayReversed(node->date, date)) {")],
        "random/fast/T then D: random dates, ascending, the old tree gone", "not ascending",
        # D lists the removals session's dates of one month out of order.
        r"fixed/fast/removals"),
    "time-test-keeps-the-tree": (
        "fast", "console/TimeTest.cpp",
        [("run.mainTree.clear();", "")],
        "random/fast/T then D: random dates, ascending, the old tree gone", "T kept the tree", None),
    "quit-with-status-0": (
        "fast", "console/Menu.cpp",
        [("#include <ctime>\n", "#include <cstdlib>\n#include <ctime>\n"),
         ("return Outcome::Quit;", "std::exit(0);")],
        "fixed/fast/every tree command", "exit status 0, 1 is due", r"fixed/fast/|robust/fast/a chain"),
    "end-of-input-loops": (
        "fast", "console/Menu.cpp",
        [("if (!(in >> letter)) {\n            break;", "if (!(in >> letter)) {\n            continue;")],
        "robust/fast/end of input at the menu", "still writing|no end", r"fixed/fast/"),
    "leaf-removal-loses-the-subtree": (
        "fast", "tree/BST.cpp",
        [("link = std::move(node.right);", "link.reset();")],
        "fixed/fast/removals: a leaf, one child on either side, two children, the root",
        "the texts differ",
        # T's removals that hit such a node lose dates too.
        r"random/fast/T then D"),
    "sd-over-n-minus-1": (
        "fast", "console/Summary.cpp",
        [("std::sqrt(squares / count)", "std::sqrt(squares / (count - 1))")],
        "random/fast/E: the summary from the printed heights", "standard deviation printed", None),
}

# The robustness chain is shorter than a user's run of bst-check: typing it
# costs the square of its length, and every variant is checked whole.
CHAIN = "20000"


def plant(name, root, out):
    _, path, replacements, *_ = VARIANTS[name]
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


def verdicts(junit):
    """{'group/program/behaviour': (holds, evidence)} from a JUnit file."""
    found = {}
    for suite in ET.parse(junit).getroot().iter("testsuite"):
        for case in suite.iter("testcase"):
            key = suite.get("name").replace(".", "/") + "/" + case.get("name")
            failure = case.find("failure")
            found[key] = (failure is None, case.findtext("system-out") if failure is None else failure.get("message"))
    return found


def check(name, bst_check, program):
    role, _, _, must, says, related = VARIANTS[name]
    with tempfile.TemporaryDirectory() as scratch:
        junit = os.path.join(scratch, "results.xml")
        run = subprocess.run([bst_check, f"--{role}", program, "--chain", CHAIN, "--junit", junit],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        found = verdicts(junit)
    problems = []
    if run.returncode != 1:
        problems.append(f"bst-check ended with status {run.returncode}, 1 being due")
    if must not in found or found[must][0]:
        problems.append(f"{must} did not fail")
    elif not re.search(says, found[must][1] or ""):
        problems.append(f"{must}: the evidence does not say /{says}/: {found[must][1]}")
    for key, (holds, evidence) in found.items():
        if not holds and key != must and not (related and re.match(related, key)):
            problems.append(f"{key} failed too, unrelated: {evidence}")
    print(run.stdout)
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


def ours(bst_check, fast, slow):
    listed = subprocess.run([bst_check, "--list"], capture_output=True, text=True, check=True).stdout
    behaviours = len(listed.splitlines()) - 1
    with tempfile.TemporaryDirectory() as scratch:
        junit = os.path.join(scratch, "results.xml")
        run = subprocess.run([bst_check, "--fast", fast, "--slow", slow, "--junit", junit],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        found = verdicts(junit)
        root = ET.parse(junit).getroot()
    print(run.stdout, run.stderr)
    failed = [key for key, (holds, _) in found.items() if not holds]
    problems = [f"{key} failed" for key in failed]
    if run.returncode != 0:
        problems.append(f"bst-check ended with status {run.returncode}, 0 being due")
    if len(found) != behaviours or root.get("tests") != str(behaviours) or root.get("failures") != "0":
        problems.append(f"the JUnit file holds {len(found)} behaviours ({root.get('tests')} counted, "
                        f"{root.get('failures')} failures); --list names {behaviours}")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


def main(argv):
    if argv[1:2] == ["list"]:
        for name, (role, path, *_) in VARIANTS.items():
            print(name, role, path)
        return 0
    if argv[1:2] == ["plant"] and len(argv) == 5:
        plant(*argv[2:])
        return 0
    if argv[1:2] == ["check"] and len(argv) == 5:
        return check(*argv[2:])
    if argv[1:2] == ["ours"] and len(argv) == 5:
        return ours(*argv[2:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
