#!/usr/bin/env python3
"""Whole-process time and peak memory of the real fast program on its heavy
workloads, beside a std::set<Date> process doing the same work, an earlier
build of the program when one is given, and the memory's limit for T.

    bench/whole-process.py [BUILD_DIR] [--before BUILD_DIR] [--rounds 5]
                           [--only NAME ...] [--no-limit]

BUILD_DIR defaults to build/bench (cmake --preset bench && cmake --build
--preset bench). Each round runs every workload once on every side, the
sides in a turning order, so that a busy spell of the machine falls on all
of them alike; medians and ranges are printed, and ratios as the median of
each round's own ratio. With libfaketime installed, each workload then runs
once more on both builds, untimed, with the clock stopped at one instant so
that both draw the same dates: their outputs must be the same bytes, and
are compared by their digests.
"""

import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile

TIME = "/usr/bin/time"
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def chain_input(count):
    return "".join(f"i 1 1 {year}\n" for year in range(1, count + 1)) + "q\n"


# name: (what is typed into the program, the reference's workload and N)
WORKLOADS = {
    "T of 10^6": ("t 1000000\nq\n", ("t", 1_000_000)),
    "E of 10^5": ("e 100000\nq\n", ("e", 100_000)),
    "E of 10^6": ("e 1000000\nq\n", ("e", 1_000_000)),
    "T then D": ("t 1000000\nd\nq\n", ("td", 1_000_000)),
    "10^5 chain": (chain_input(100_000), ("chain", 100_000)),
}


def measure(command, stdin_text, environment):
    """Wall seconds, peak resident kilobytes and the digest of standard
    output of one run, as GNU time reports them."""
    with tempfile.NamedTemporaryFile(mode="r") as report, tempfile.TemporaryFile() as out:
        subprocess.run([TIME, "-f", "%e %M", "-o", report.name, *command], input=stdin_text.encode(),
                       stdout=out, stderr=subprocess.DEVNULL, env=environment, check=False)
        seconds, peak = report.read().split()[-2:]
        out.seek(0)
        digest = hashlib.file_digest(out, "sha256").hexdigest() if hasattr(hashlib, "file_digest") \
            else hashlib.sha256(out.read()).hexdigest()
    return float(seconds), int(peak), digest


def limit(tree_limit):
    """The store's and the heap's limits for T of 10^6 and E of 10^5, in
    seconds: the rows of tree_limit's two tables, in order."""
    out = subprocess.run([tree_limit, "1000000"], capture_output=True, text=True, check=True).stdout
    rows = [float(line.split()[-3]) for line in out.splitlines() if line.startswith(("store:", "heap:"))]
    return dict(zip(["store", "heap", "E store", "E heap"], rows))


def spread(values):
    return f"{statistics.median(values):7.2f} ({min(values):.2f}–{max(values):.2f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build/bench")
    parser.add_argument("--before", help="a build of earlier sources, measured beside")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", nargs="+", choices=list(WORKLOADS), help="these workloads alone")
    parser.add_argument("--no-limit", action="store_true", help="leave out the limit's measurement")
    args = parser.parse_args()

    def program(build):
        return os.path.join(build, "Solutions", "Fast Solution", "sample")

    reference = os.path.join(args.build, "bench", "time_test_reference")
    tree_limit = os.path.join(args.build, "bench", "tree_limit")
    sides = {"after": program(args.build)}
    if args.before:
        sides["before"] = program(args.before)
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: sudo apt-get install -y time")
    for path in [*sides.values(), reference, tree_limit]:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: cmake --preset bench && cmake --build --preset bench")

    environment = dict(os.environ)
    stopped_clock = dict(environment, LD_PRELOAD=FAKETIME, FAKETIME="@2027-01-01 00:00:00")
    compare = "before" in sides and os.access(FAKETIME, os.R_OK)
    if "before" in sides and not compare:
        print("libfaketime is missing (sudo apt-get install -y faketime): outputs are not compared")

    workloads = {name: WORKLOADS[name] for name in (args.only or WORKLOADS)}
    names = [*sides, "std::set"]
    results = {(w, s): [] for w in workloads for s in names}
    limits = []
    for round_number in range(args.rounds):
        for index, (workload, (typed, (kind, count))) in enumerate(workloads.items()):
            turn = (round_number + index) % len(names)
            for side in names[turn:] + names[:turn]:
                if side == "std::set":
                    run = measure([reference, "set", str(count), str(round_number + 1), kind], "", environment)
                else:
                    run = measure([sides[side]], typed, environment)
                results[(workload, side)].append(run)
                print(f"round {round_number + 1}, {workload}, {side}: {run[0]:.2f} s, {run[1] / 1024:.1f} MB",
                      file=sys.stderr, flush=True)
        if not args.no_limit:
            limits.append(limit(tree_limit))

    print(f"\n{'workload':12} " + " ".join(f"{s + ', s':>22}" for s in names)
          + f" {'after/before':>13} {'after/set':>10}  peak MB (" + ", ".join(sides) + ")")
    for workload in workloads:
        times = {s: [r[0] for r in results[(workload, s)]] for s in names}
        ratio = lambda a, b: statistics.median(x / y for x, y in zip(times[a], times[b]))
        versus_before = f"{ratio('after', 'before'):13.2f}" if "before" in sides else f"{'':13}"
        peaks = ", ".join(f"{statistics.median(r[1] for r in results[(workload, s)]) / 1024:.1f}" for s in sides)
        print(f"{workload:12} " + " ".join(f"{spread(times[s]):>22}" for s in names)
              + f" {versus_before} {ratio('after', 'std::set'):10.2f}  {peaks}")
        if compare:
            typed = workloads[workload][0]
            digests = {measure([sides[s]], typed, stopped_clock)[2] for s in ("before", "after")}
            print(f"  {workload}: before and after wrote {'the same bytes' if len(digests) == 1 else 'different bytes'}")
    if limits:
        store = [l["store"] for l in limits]
        heap = [l["heap"] for l in limits]
        after = [r[0] for r in results.get(("T of 10^6", "after"), [])]
        print(f"\nlimit for T of 10^6: store {spread(store)} s, heap {spread(heap)} s")
        if all("E store" in l for l in limits):
            print(f"limit for E of 10^5: store {spread([l['E store'] for l in limits])} s, "
                  f"heap {spread([l['E heap'] for l in limits])} s")
        if after:
            print(f"T of 10^6, after / store's limit: {statistics.median(a / l for a, l in zip(after, store)):.2f}")
        if ("T of 10^6", "before") in results:
            before = [r[0] for r in results[("T of 10^6", "before")]]
            print(f"T of 10^6, before / heap's limit: {statistics.median(b / l for b, l in zip(before, heap)):.2f}")


if __name__ == "__main__":
    main()
