#!/usr/bin/env python3
"""bst-check's timed verdicts under load: a benchmark, not a test. Runs
bst-check on our two programs and on the variants whose height is the
wrong one, round after round, beside one busy loop a core, and counts the
false verdicts: a behaviour of ours that fails, or a wrong height's that
holds. Also the spread of E's growth from 100 to 1000 dates, by CPU time
and by the wall clock, in our programs.

  check_load.py BST-CHECK FAST SLOW VARIANTS [--rounds N] [--busy K] [--together M]

--together runs M of each at once, as a class or a CI machine would.

VARIANTS is the folder of the planted variants (the build's tests/check).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

# variant: (its role, the behaviour that must fail)
WRONG_HEIGHTS = {
    "slow-e-single-visit": ("slow", "random/slow/E measures with the program's own height"),
    "fast-e-recomputing": ("fast", "random/fast/E measures with the program's own height"),
    "slow-height-linear": ("slow", "cost/slow/H's time on chains doubles per date"),
    "fast-height-exponential": ("fast", "cost/fast/H's time on chains grows linearly"),
    "fast-height-quadratic": ("fast", "cost/fast/H's time on chains grows linearly"),
}
TIMED = ["--only", "random", "--only", "cost"]


def verdicts(bst_check, programs):
    with tempfile.TemporaryDirectory() as scratch:
        junit = os.path.join(scratch, "r.xml")
        subprocess.run([bst_check, *programs, *TIMED, "--junit", junit], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
        found = {}
        for suite in ET.parse(junit).getroot().iter("testsuite"):
            for case in suite.iter("testcase"):
                key = suite.get("name").replace(".", "/") + "/" + case.get("name")
                state = "fails" if case.find("failure") is not None else \
                    "not judged" if case.find("skipped") is not None or case.find("error") is not None else "holds"
                message = case.find("failure") if state == "fails" else case.find("skipped")
                found[key] = (state, (message.get("message") if message is not None else case.findtext("system-out")) or "")
        return found


def growths(evidence):
    """E's growth by CPU time and by the wall clock, as the evidence gives them."""
    cpu = re.search(r"(\d+) times \((\d+) by the wall clock\)", evidence)
    if cpu:
        return float(cpu.group(1)), float(cpu.group(2))
    wall = re.search(r"(\d+) times longer", evidence)
    return (None, float(wall.group(1))) if wall else (None, None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bst_check")
    parser.add_argument("fast")
    parser.add_argument("slow")
    parser.add_argument("variants")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--busy", type=int, default=os.cpu_count())
    parser.add_argument("--together", type=int, default=1)
    a = parser.parse_args()
    false, judged, unjudged = {}, 0, 0
    ratios = {"fast": ([], []), "slow": ([], [])}
    start = time.time()
    for round_ in range(a.rounds):
        busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(a.busy)]
        lock = threading.Lock()

        def judge(programs, wanted, count):
            """Counts the false verdicts among `programs`' behaviours: `wanted`
            gives what each must be, or nothing for one not counted."""
            nonlocal judged, unjudged
            for key, (state, evidence) in verdicts(a.bst_check, programs).items():
                due = wanted(key)
                if due is None:
                    continue
                with lock:
                    judged += state != "not judged"
                    unjudged += state == "not judged"
                    if state not in (due, "not judged"):
                        false[count(key)] = false.get(count(key), 0) + 1
                        print(f"round {round_ + 1}: {count(key)} {state}: {evidence}", flush=True)
                    if "own height" in key and due == "holds":
                        cpu, wall = growths(evidence)
                        role = key.split("/")[1]
                        if cpu is not None:
                            ratios[role][0].append(cpu)
                        if wall is not None:
                            ratios[role][1].append(wall)

        def one_of_each():
            judge(["--fast", a.fast, "--slow", a.slow], lambda key: "holds", lambda key: "ours: " + key)
            for name, (role, must) in WRONG_HEIGHTS.items():
                judge([f"--{role}", os.path.join(a.variants, f"variant_{name}")],
                      lambda key, must=must: "fails" if key == must else None, lambda key, name=name: f"{name}: {key}")
        try:
            together = [threading.Thread(target=one_of_each) for _ in range(a.together)]
            for t in together:
                t.start()
            for t in together:
                t.join()
        finally:
            for b in busy:
                b.kill()
                b.wait()
        print(f"round {round_ + 1} of {a.rounds}: {sum(false.values())} false verdicts so far "
              f"({time.time() - start:.0f} s)", flush=True)
    print(f"\n{a.rounds} rounds of {a.together} at once beside {a.busy} busy loops on {os.cpu_count()} cores, "
          f"{time.time() - start:.0f} s: "
          f"{sum(false.values())} false verdicts of {judged} judged, {unjudged} not judged")
    for key, count in sorted(false.items()):
        print(f"  {count}  {key}")
    for role, (cpu, wall) in ratios.items():
        for what, values in (("CPU time", cpu), ("wall clock", wall)):
            if len(values) > 1:
                print(f"  {role} E from 100 to 1000 dates by {what}: {min(values):.0f} to {max(values):.0f} times, "
                      f"median {statistics.median(values):.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
