#!/usr/bin/env python3
"""Whole-process time and peak memory of the real fast program, beside a
std::set<Date> reference run of the same time-test workload.

    bench/whole-process.py [BUILD_DIR] [--runs 3]

BUILD_DIR defaults to build/bench (cmake --preset bench && cmake --build
--preset bench). Every measurement is run RUNS times, interleaved with the
others, and the median is printed. Bytes per stored date are the peak above
a one-date run of the same program, divided by the dates stored at the peak
(the reference's count for the same number of draws)."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

TIME = "/usr/bin/time"


def measure(command, stdin_text=None):
    """Wall seconds, peak resident kilobytes and standard output of one run,
    as GNU time reports them (a small parent, so the peak is the program's)."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        done = subprocess.run([TIME, "-f", "%e %M", "-o", report.name, *command],
                              input=(stdin_text or "").encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=False)
        seconds, peak = report.read().split()[-2:]
    return float(seconds), int(peak), done.stdout.decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build/bench")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    sample = os.path.join(args.build, "Solutions", "Fast Solution", "sample")
    reference = os.path.join(args.build, "bench", "time_test_reference")
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: sudo apt-get install -y time")
    for path in (sample, reference):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: cmake --preset bench && cmake --build --preset bench")

    n = 1_000_000
    cases = {
        "sample: t 1000000": ([sample], f"t {n}\nq\n"),
        "sample: t 1": ([sample], "t 1\nq\n"),
        "sample: e 100000": ([sample], "e 100000\nq\n"),
        "reference, our tree: 1000000": ([reference, "bst", str(n)], None),
        "reference, std::set: 1000000": ([reference, "set", str(n)], None),
        "reference, std::set: 1": ([reference, "set", "1"], None),
    }
    results = {name: [] for name in cases}
    stored = None
    for _ in range(args.runs):
        for name, (command, text) in cases.items():
            seconds, peak, out = measure(command, text)
            results[name].append((seconds, peak))
            if name.startswith("reference, our tree"):
                stored = int(out.split()[0])

    def median(name, index):
        return statistics.median(r[index] for r in results[name])

    print(f"{'run':34} {'seconds':>8} {'peak MB':>8}")
    for name in cases:
        print(f"{name:34} {median(name, 0):8.2f} {median(name, 1) / 1024:8.1f}")
    ours = (median("sample: t 1000000", 1) - median("sample: t 1", 1)) * 1024 / stored
    theirs = (median("reference, std::set: 1000000", 1) - median("reference, std::set: 1", 1)) * 1024 / stored
    print(f"\n{stored} dates stored at the peak of 1000000 draws")
    print(f"bytes per stored date: sample {ours:.1f}, std::set {theirs:.1f} ({ours / theirs:.2f}x)")
    set_seconds = median("reference, std::set: 1000000", 0)
    print("time test, whole process: sample / std::set reference = "
          f"{median('sample: t 1000000', 0) / set_seconds:.2f}x, "
          f"our tree's reference / std::set reference = {median('reference, our tree: 1000000', 0) / set_seconds:.2f}x")


if __name__ == "__main__":
    main()
