#!/usr/bin/env python3
"""bst-heights run as a user runs it: arguments, exit status, standard
output and error, the files it writes, and the ones it must not leave.

Usage: study_cli.py PATH-TO-bst-heights PATH-TO-THE-GUIDE.md
"""
import csv
import io
import itertools
import math
import os
import pty
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = ""
GUIDE = ""
TIMEOUT = 120


def run(*args, env=None, stderr=subprocess.PIPE):
    return subprocess.run([PROGRAM, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=stderr, env=env, timeout=TIMEOUT, text=True)


def guide_section(heading):
    """The guide's text from the first line naming `heading` to the next heading."""
    with open(GUIDE, encoding="utf-8") as guide:
        text = guide.read()
    return text.split(heading, 1)[1].split("\n#", 1)[0]


def documented_columns(with_cost=False):
    """The CSV columns, in order, from the guide's tables of them: the
    first lists every run's, the second those --cost adds before `seed`."""
    section = guide_section("CSV columns")
    tables = [re.findall(r"^\| `([a-z_0-9]+)` \|", block, flags=re.MULTILINE)
              for block in re.split(r"\n\s*\n", section)]
    plain, cost = [table for table in tables if table]
    seed = plain.index("seed")
    return plain[:seed] + cost + plain[seed:] if with_cost else plain


# The table's headings and the CSV columns that hold the same figures.
TABLE_COLUMNS = {
    "n": "n", "trees": "trees", "mean": "mean", "sd": "sd", "min": "min", "max": "max", "E[H_n]": "exact_mean",
    "sd[H_n]": "exact_sd", "z": "z", "chi2": "chi_square", "df": "df", "p": "p_value", "in2sd": "within_2sd",
    "in3sd": "within_3sd", "asymptote": "asymptote", "se": "mean_se", "offset": "offset", "cost": "cost_mean",
    "cost_se": "cost_se", "E[C_n]": "exact_cost", "ratio": "cost_ratio", "top1%": "top_1pct_share",
    "exponent": "cost_exponent",
}


def table_by_heading(lines):
    """The table's figures by heading: every figure is right-aligned under
    its heading, so each is the text that ends where its heading ends."""
    header, rows = lines[0], lines[1:]
    columns = {}
    for match in re.finditer(r"\S+", header):
        start = 0 if not columns else previous_end + 1
        previous_end = match.end()
        columns[match.group()] = [row[start:match.end()].strip() for row in rows]
    return columns


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def assert_one_line_error(self, result):
        self.assertEqual(result.stdout, "")
        self.assertRegex(result.stderr, r"\Abst-heights: [^\n]+\n\Z")

    def test_bad_arguments_end_with_status_2_one_line_and_no_file(self):
        out = self.path("out.csv")
        cases = [
            ["--bogus"],
            ["extra"],
            ["--sizes", "0"],
            ["--sizes", "10,-3"],
            ["--sizes", "ten"],
            ["--sizes", "10,,20"],
            ["--sizes", "10,"],
            ["--sizes", "99999999999999999999"],
            ["--trees", "0"],
            ["--threads", "0"],
            ["--seed", "-1"],
            ["--from", "100", "--to", "10"],
            ["--from", "10"],
            ["--per-decade", "3"],
            ["--from", "10", "--to", "1000", "--per-decade", "0"],
            # Each of 1000 threads would hold a tree of every distinct date.
            ["--sizes", "2e7", "--trees", "1000", "--threads", "1000"],
            ["--csv", self.path("missing/x.csv")],
            ["--csv", self.dir],
            ["--plot", self.path("x.pdf")],
            ["--csv", self.path("same.svg"), "--plot", self.path("same.svg")],
            ["--csv", "--quiet"],
            ["--csv", ""],
            ["--csv", out, "--trees", "0"],
            ["--csv", out, "--sizes", "1e19"],
            ["--keys", "shuffled"],
            ["--sizes", "10,100", "--show", "7"],
            ["--sizes", "1,2,3,4,5", "--show", "1,2,3,4,5"],
            ["--distribution", self.path("x.pdf")],
            ["--plot", self.path("same.svg"), "--distribution", self.path("same.svg")],
            ["--cost-max", "ten"],
            ["--cost", "--cost-max", "0"],
            ["--cost-plot", self.path("x.pdf")],
            ["--method", "split"],  # with dates
            ["--method", "halves", "--keys", "permutation"],
            ["--offset-plot", self.path("x.pdf")],
            ["--predict-slow-e", "0"],
            ["--predict-slow-e", "20001"],
            # Beyond the exact cost's reach, and beyond an hour.
            ["--cost", "--sizes", "30000", "--cost-max", "30000", "--csv", out],
            ["--cost", "--sizes", "2000", "--trees", "1e9", "--csv", out],
            # Only the CSV goes to standard output.
            ["--plot", "-"],
            ["--csv", "-", "--offset-plot", "-"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assert_one_line_error(result)
                self.assertEqual(os.listdir(self.dir), [])

    def test_an_output_that_cannot_be_written_is_a_failure(self):
        cases = [
            ["--sizes", "10,100", "--no-law"],
            ["--predict-slow-e", "100"],
            ["--help"],
            ["--version"],
            ["--sizes", "10", "--no-law", "--csv", "-"],
        ]
        for args in cases:
            with self.subTest(args=args), open("/dev/full", "w") as full:
                result = subprocess.run([PROGRAM, *args], stdin=subprocess.DEVNULL, stdout=full,
                                        stderr=subprocess.PIPE, timeout=TIMEOUT, text=True)
                self.assertEqual(result.returncode, 2)
                # One line says so (with --csv - the table goes to standard error before it).
                said = [line for line in result.stderr.splitlines() if line.startswith("bst-heights:")]
                self.assertEqual(len(said), 1, result.stderr)
                self.assertRegex(said[0], r"^bst-heights: cannot write (to standard output|-)")

    def test_help(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        for option in ["--sizes", "--from", "--to", "--per-decade", "--trees", "--seed", "--threads",
                       "--csv", "--plot", "--distribution", "--show", "--keys", "--no-law", "--quiet", "--cost",
                       "--cost-max", "--cost-plot", "--predict-slow-e", "--verify", "--version"]:
            self.assertIn(option, result.stdout)

    def test_documented_options_are_the_tools_own(self):
        """The guide's options table names every option --help lists and no
        other, each with the default the tool shows."""
        help_text = run("--help").stdout
        defined = {}
        for line in help_text.splitlines():
            match = re.match(r"^  (-\S+)(?: \S+?(?:=(\S+))?)?(?:\s|$)", line)
            if match:
                for name in match.group(1).split(","):
                    if name.startswith("--"):
                        defined[name] = match.group(2)
        rows = re.findall(r"^\| `([^`]+)` \|", guide_section("## Options"), flags=re.MULTILINE)
        documented = {name: cell for cell in rows for name in re.findall(r"--[a-z-]+", cell)}
        self.assertEqual(sorted(documented), sorted(defined))
        for name, default in defined.items():
            if default is not None:
                with self.subTest(option=name):
                    self.assertIn(f"{name} {default}", documented[name])

    def test_cost_max_alone_measures_the_cost_up_to_it(self):
        out = self.path("heights.csv")
        result = run("--sizes", "10,100,1000", "--trees", "5", "--seed", "1", "--cost-max", "100", "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(" cost ", result.stdout.splitlines()[1])
        with open(out, newline="", encoding="utf-8") as f:
            measured = {r["n"]: r["cost_mean"] != "" for r in csv.DictReader(f)}
        self.assertEqual(measured, {"10": True, "100": True, "1000": False})

    def test_every_row_has_its_law_whatever_else_is_asked(self):
        for cost in ([], ["--cost"], ["--cost-max", "100"]):
            for plots in itertools.product(*[[[], [flag, self.path(name)]] for flag, name in
                                             (("--plot", "h.svg"), ("--distribution", "d.svg"),
                                              ("--cost-plot", "c.svg"))]):
                args = [*cost, *itertools.chain(*plots)]
                with self.subTest(args=args):
                    out = self.path("heights.csv")
                    result = run("--sizes", "10,100,3000", "--trees", "30", "--seed", "3", "--csv", out, *args)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with open(out, newline="", encoding="utf-8") as f:
                        records = list(csv.DictReader(f))
                    self.assertEqual([r["n"] for r in records], ["10", "100", "3000"])
                    for record in records:
                        self.assertNotEqual(record["exact_mean"], "", record)
                        self.assertNotEqual(record["p_value"], "", record)

    def test_csv_has_the_documented_columns_and_round_trips(self):
        out = self.path("heights.csv")
        result = run("--sizes", "1,2,10,1000,20000", "--trees", "30", "--seed", "5", "--threads", "3",
                     "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Off a terminal standard error stays empty.
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.stdout.splitlines()[0], "seed 5, 30 trees per size, 3 threads")
        with open(out, newline="", encoding="utf-8") as f:
            text = f.read()
        rows = list(csv.reader(io.StringIO(text)))
        columns = documented_columns()
        self.assertEqual(rows[0], columns)
        self.assertEqual([row[0] for row in rows[1:]], ["1", "2", "10", "1000", "20000"])
        rewritten = io.StringIO()
        csv.writer(rewritten, lineterminator="\n").writerows(rows)
        self.assertEqual(rewritten.getvalue(), text)

        records = list(csv.DictReader(io.StringIO(text)))
        for record in records:
            self.assertEqual(record["trees"], "30")
            self.assertEqual(record["seed"], "5")
            self.assertLessEqual(int(record["min"]), float(record["mean"]))
            self.assertLessEqual(float(record["mean"]), int(record["max"]))
            for share in ("within_2sd", "within_3sd"):
                self.assertTrue(0 <= float(record[share]) <= 1)
        small, _, ten, thousand, large = records
        self.assertEqual(small["asymptote"], "")  # ln ln 1 is not defined
        self.assertAlmostEqual(float(ten["exact_mean"]), 6397 / 1134, places=14)
        self.assertAlmostEqual(float(thousand["exact_sd"]), 1.914745, places=6)
        self.assertTrue(33 < float(large["exact_mean"]) < 35, large)
        # Sizes of one height have no cells to test; the others do.
        self.assertEqual([small[c] for c in ("chi_square", "df", "p_value")], ["", "", ""])
        for record in (ten, thousand, large):
            self.assertGreaterEqual(int(record["df"]), 1)
            self.assertGreaterEqual(float(record["chi_square"]), 0)
            self.assertTrue(0 <= float(record["p_value"]) <= 1)

    def test_cost_columns_beside_the_exact_cost(self):
        out = self.path("heights.csv")
        result = run("--sizes", "1,10,100,3000", "--trees", "50", "--seed", "2", "--threads", "2", "--cost",
                     "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[1], "the slow height's cost measured up to n = 100")
        self.assertIn("E[C_n]", lines[2])
        with open(out, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], documented_columns(with_cost=True))
        one, ten, hundred, large = (dict(zip(rows[0], row)) for row in rows[1:])
        # One key: the root's two empty links.
        self.assertEqual((one["cost_mean"], one["cost_se"], one["exact_cost"]), ("2", "0", "2"))
        self.assertAlmostEqual(float(ten["exact_cost"]), 122.92711640211641, places=10)
        for record in (ten, hundred):
            mean, se = float(record["cost_mean"]), float(record["cost_se"])
            self.assertAlmostEqual(float(record["cost_ratio"]), mean / float(record["exact_cost"]), places=12)
            self.assertLess(abs(mean - float(record["exact_cost"])), 5 * se, record)
            self.assertTrue(0.02 <= float(record["top_1pct_share"]) <= 1, record)
        self.assertEqual(one["cost_exponent"], "")
        self.assertAlmostEqual(float(hundred["cost_exponent"]),
                               math.log(float(hundred["exact_cost"]) / float(ten["exact_cost"])) / math.log(10))
        cost_columns = [c for c in documented_columns(with_cost=True) if c not in documented_columns()]
        self.assertEqual([large[c] for c in cost_columns], [""] * 6)
        # Each figure of the table stands under its own heading: read by the
        # heading's position, it is the CSV's figure, rounded.
        table = table_by_heading(lines[2:])
        for heading, column in TABLE_COLUMNS.items():
            for shown, record in zip(table[heading], (one, ten, hundred, large)):
                with self.subTest(heading=heading, n=record["n"]):
                    if shown == "" or shown == "-":
                        self.assertEqual(record[column], "")
                    else:
                        self.assertTrue(math.isclose(float(shown), float(record[column]), rel_tol=5e-3,
                                                     abs_tol=5e-3), (shown, record[column]))

    def test_prediction_of_the_slow_programs_experiment(self):
        result = run("--predict-slow-e", "1000")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        first, second = result.stdout.splitlines()
        self.assertIn("200 trees, about 8.743e+09 evaluations", first)
        self.assertRegex(second, r"evaluations a second here .*: about [0-9.]+ (ms|s|min|h|days)$")

    def test_without_the_law_its_columns_stay_empty(self):
        out = self.path("heights.csv")
        result = run("--sizes", "10,1000", "--trees", "20", "--seed", "5", "--no-law", "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[1], "exact law not computed (--no-law)")
        self.assertEqual(result.stdout.count("exact law"), 1)
        with open(out, newline="", encoding="utf-8") as f:
            records = list(csv.DictReader(f))
        for record in records:
            self.assertEqual([record[c] for c in ("exact_mean", "exact_sd", "z", "chi_square", "df", "p_value")],
                             [""] * 6)
            self.assertNotEqual(record["mean"], "")

    def test_permutation_keys_follow_the_law(self):
        out = self.path("heights.csv")
        result = run("--sizes", "3,100", "--trees", "2000", "--seed", "9", "--keys", "permutation", "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.splitlines()[0], r"^seed 9, 2000 trees per size, \d+ threads?, keys in random order$")
        with open(out, newline="", encoding="utf-8") as f:
            three, hundred = list(csv.DictReader(f))
        # Three keys: height 2 for the orders 2,1,3 and 2,3,1 only.
        self.assertEqual((three["min"], three["max"]), ("2", "3"))
        self.assertEqual(three["df"], "1")
        for record in (three, hundred):
            self.assertGreater(float(record["p_value"]), 0.001, record)

    def test_a_link_is_followed_and_a_pipe_is_written_directly(self):
        real, link, fifo = self.path("real.csv"), self.path("link.csv"), self.path("pipe.csv")
        with open(real, "w", encoding="utf-8") as f:
            f.write("earlier content\n")
        os.chmod(real, 0o600)
        os.symlink("real.csv", link)
        os.mkfifo(fifo)
        args = ["--sizes", "10,100", "--trees", "5", "--seed", "1", "--csv"]
        self.assertEqual(run(*args, link).returncode, 0)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o600)
        with open(real, encoding="utf-8") as f:
            written = f.read()
        self.assertTrue(written.startswith("n,trees,"), written)

        received = []
        def read_pipe():
            with open(fifo, encoding="utf-8") as f:
                received.append(f.read())
        # A daemon, so a program that never opens the pipe fails the test
        # instead of hanging it.
        reader = threading.Thread(target=read_pipe, daemon=True)
        reader.start()
        self.assertEqual(run(*args, fifo).returncode, 0)
        reader.join(timeout=TIMEOUT)
        self.assertFalse(reader.is_alive())
        self.assertEqual(received, [written])
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        self.assertEqual(sorted(os.listdir(self.dir)), ["link.csv", "pipe.csv", "real.csv"])

    def test_same_seed_same_table_with_one_thread_or_eight(self):
        def table(threads):
            out = self.path(f"{threads}.csv")
            result = run("--from", "10", "--to", "3000", "--seed", "99", "--threads", str(threads), "--csv", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, encoding="utf-8") as f:
                return result.stdout.splitlines()[1:], f.read()
        self.assertEqual(table(1), table(8))

    def test_split_trees_beside_the_passes(self):
        """Splitting runs in permutation mode to sizes no tree could be held
        at, its table says so, and its rows follow the law."""
        out = self.path("split.csv")
        result = run("--keys", "permutation", "--method", "split", "--sizes", "3,1e9", "--trees", "24",
                     "--seed", "4", "--threads", "4", "--csv", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.splitlines()[0], r", keys in random order, heights by splitting$")
        with open(out, newline="", encoding="utf-8") as f:
            three, large = list(csv.DictReader(f))
        self.assertEqual((three["min"], three["max"]), ("2", "3"))
        self.assertEqual(large["exact_mean"], "")
        # E[H_n] is about alpha ln n - beta ln ln n - 4.4 at these sizes.
        self.assertLess(abs(float(large["offset"]) + 4.4), 5 * float(large["mean_se"]), large)

    def test_verify_builds_every_tree_and_changes_nothing(self):
        for keys in ("dates", "permutation"):
            with self.subTest(keys=keys):
                args = ["--sizes", "1,2,3,50,5000", "--trees", "40", "--seed", "8", "--keys", keys]
                plain, verified = run(*args), run(*args, "--verify")
                self.assertEqual(plain.returncode, 0, plain.stderr)
                self.assertEqual(verified.returncode, 0, verified.stderr)
                *table, checked = verified.stdout.splitlines(keepends=True)
                self.assertEqual("".join(table), plain.stdout)
                self.assertEqual(checked, "--verify: 200 of 200 trees built by insertion too, each of the height found\n")
        # Split trees are checked up to a million keys.
        split = run("--keys", "permutation", "--method", "split", "--sizes", "10,1e5,2e6", "--trees", "3",
                    "--seed", "8", "--verify", "--no-law")
        self.assertEqual(split.returncode, 0, split.stderr)
        self.assertEqual(split.stdout.splitlines()[-1],
                         "--verify: 6 of 9 trees built by insertion too, each of the height found")

    def test_the_printed_seed_replays_the_run(self):
        first = run("--sizes", "100,500", "--trees", "50")
        self.assertEqual(first.returncode, 0, first.stderr)
        seed = re.match(r"seed (\d+), ", first.stdout).group(1)
        again = run("--sizes", "100,500", "--trees", "50", "--seed", seed)
        self.assertEqual(again.stdout, first.stdout)

    def test_plots(self):
        for kind in ("svg", "png"):
            with self.subTest(kind=kind):
                plot, shares = self.path("heights." + kind), self.path("shares." + kind)
                costs, offsets = self.path("costs." + kind), self.path("offsets." + kind)
                result = run("--from", "10", "--to", "20000", "--trees", "20", "--seed", "1", "--plot", plot,
                             "--distribution", shares, "--cost-plot", costs, "--cost-max", "500",
                             "--offset-plot", offsets)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                for name in (plot, shares, costs, offsets):
                    with open(name, "rb") as f:
                        content = f.read()
                    self.assertTrue(content.startswith(b"<?xml" if kind == "svg" else b"\x89PNG\r\n"), content[:40])
                    if kind == "svg":
                        self.assertIn(b"</svg>", content)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["costs.png", "costs.svg", "heights.png", "heights.svg", "offsets.png", "offsets.svg",
                          "shares.png", "shares.svg"])

    def test_without_gnuplot_the_csv_is_still_written(self):
        empty = self.path("no-programs")
        os.mkdir(empty)
        env = dict(os.environ, PATH=empty)
        out, plot = self.path("heights.csv"), self.path("heights.svg")
        result = run("--sizes", "10,100", "--trees", "10", "--csv", out, "--plot", plot, env=env)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"\Abst-heights: [^\n]*gnuplot-nox[^\n]*\n\Z")
        with open(out, newline="", encoding="utf-8") as f:
            self.assertEqual(len(list(csv.reader(f))), 3)
        self.assertEqual(sorted(os.listdir(self.dir)), ["heights.csv", "no-programs"])

    def test_a_plot_cut_short_leaves_the_old_one(self):
        """gnuplot ends with status 0 when its writes fail (a full disk, or
        here the limit of a file's size), leaving its plot cut short; one
        that writes nothing at all is a stand-in on PATH."""
        def cut_at(size):
            def limit():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit then fails
                resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
            return limit

        def stand_in(name, script):
            """PATH for a gnuplot that runs `script`."""
            folder = self.path(name)
            os.mkdir(folder)
            with open(os.path.join(folder, "gnuplot"), "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\n" + script + "\n")
            os.chmod(os.path.join(folder, "gnuplot"), 0o755)
            return dict(os.environ, PATH=folder)

        silent = stand_in("silent", "exit 0")
        # All of the PNG but its last chunk, IEND, which libpng does not read.
        endless = stand_in("endless", f'"{shutil.which("gnuplot")}" "$@" | "{shutil.which("head")}" -c -12')
        cases = [
            ("old.svg", cut_at(12288), None, r"the SVG gnuplot wrote is not whole \(12288 bytes: [^)]+\); "
                                             r"it reached the limit of a file's size \(ulimit -f\)"),
            ("old.png", cut_at(12288), None, r"the PNG gnuplot wrote is not whole \(12288 bytes: [^)]+\)"),
            ("new.svg", cut_at(12288), None, r"the SVG gnuplot wrote is not whole"),
            ("old.svg", None, silent, r"gnuplot wrote no SVG"),
            ("old.png", None, endless, r"the PNG gnuplot wrote is not whole \(\d+ bytes: no IEND chunk at its end\)"),
        ]
        plot = ["--sizes", "10,100", "--trees", "5", "--seed", "1", "--quiet", "--plot"]
        for name in ("old.svg", "old.png"):
            self.assertEqual(run(*plot, self.path(name)).returncode, 0)
        drawn = {name: open(self.path(name), "rb").read() for name in ("old.svg", "old.png")}
        for name, limit, env, reason in cases:
            with self.subTest(name=name, reason=reason):
                result = subprocess.run([PROGRAM, *plot, self.path(name)], stdin=subprocess.DEVNULL, env=env,
                                        capture_output=True, text=True, timeout=TIMEOUT, preexec_fn=limit)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertRegex(result.stderr, r"\Abst-heights: no plot drawn: " + reason + r"[^\n]*\n\Z")
                self.assertEqual(sorted(os.listdir(self.dir)), ["endless", "old.png", "old.svg", "silent"])
                for old, content in drawn.items():
                    with open(self.path(old), "rb") as f:
                        self.assertEqual(f.read(), content)

    def test_progress_bar_only_on_a_terminal_and_not_when_quiet(self):
        def on_terminal(*extra):
            master, slave = pty.openpty()
            seen = []
            reader = threading.Thread(target=lambda: seen.append(read_all(master)))
            reader.start()
            result = run("--sizes", "200000", "--trees", "40", "--threads", "2", "--seed", "3", *extra,
                         stderr=slave, env=dict(os.environ, TERM="xterm"))
            os.close(slave)
            reader.join()
            os.close(master)
            self.assertEqual(result.returncode, 0)
            return seen[0]
        shown = on_terminal()
        self.assertRegex(shown, r"\r\[[#.]{30}\] \d+/40 trees, ")
        self.assertIn("40/40 trees", shown)
        self.assertEqual(on_terminal("--quiet"), "")

    def test_interrupted_or_killed_run_leaves_no_file(self):
        out, plot = self.path("heights.csv"), self.path("heights.svg")
        for sig in (signal.SIGINT, signal.SIGKILL):
            with self.subTest(signal=sig.name):
                child = subprocess.Popen([PROGRAM, "--sizes", "1e6", "--trees", "1000", "--threads", "2",
                                          "--csv", out, "--plot", plot],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                wait_for_files_in(self.dir, child.pid, 2)  # both files are being prepared
                child.send_signal(sig)
                self.assertEqual(child.wait(timeout=TIMEOUT), -sig)
                self.assertEqual(os.listdir(self.dir), [])


def wait_for_files_in(folder, pid, count):
    """Waits until process `pid` has `count` files open in `folder`: the
    files it writes, which have no name there until they are whole."""
    def open_there():
        names = []
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                names.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
            except OSError:  # closed meanwhile
                pass
        return sum(name.startswith(folder + "/") for name in names)
    deadline = time.monotonic() + TIMEOUT  # a wait, not a bound: a loaded machine starts slowly
    while open_there() < count and time.monotonic() < deadline:
        time.sleep(0.01)
    if open_there() < count:
        raise AssertionError(f"process {pid} never had {count} files open in {folder}")


def read_all(fd):
    chunks = []
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal's other side has closed
            break
        if not chunk:
            break
        chunks.append(chunk)
    return b"".join(chunks).decode()


if __name__ == "__main__":
    PROGRAM, GUIDE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
