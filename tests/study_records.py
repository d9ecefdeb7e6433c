#!/usr/bin/env python3
"""What a bst-heights run says about itself: its version and help, the CSV
columns that name what measured each row, the CSV alone on standard
output, default seeds every reader keeps, a progress bar fit for its
terminal, and output files synced to disk before they replace the old.

Usage: study_records.py PATH-TO-bst-heights PROJECT-VERSION
"""
import csv
import io
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

from study_cli import read_all

PROGRAM = ""
VERSION = ""
TIMEOUT = 120
SMALL_RUN = ["--sizes", "10,100", "--trees", "5", "--seed", "3"]


def run(*args, env=None, stderr=subprocess.PIPE, cwd=None):
    return subprocess.run([PROGRAM, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr,
                          env=env, cwd=cwd, timeout=TIMEOUT, text=True)


def on_terminal(args, term):
    """What the run draws on a terminal (its standard error) with TERM set to
    `term`, or unset when None."""
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    if term is not None:
        env["TERM"] = term
    master, slave = pty.openpty()
    seen = []
    reader = threading.Thread(target=lambda: seen.append(read_all(master)), daemon=True)
    reader.start()
    result = run(*args, env=env, stderr=slave)
    os.close(slave)
    reader.join(timeout=TIMEOUT)
    os.close(master)
    assert result.returncode == 0, result
    return seen[0]


class Describes(unittest.TestCase):
    def test_version_is_the_projects(self):
        result = run("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"bst-heights {VERSION}\n", ""))

    def test_help_ends_with_every_status_and_runnable_examples(self):
        text = run("--help").stdout
        statuses = re.findall(r"^  (\d)  ", text.split("Exit status:\n", 1)[1], flags=re.MULTILINE)
        self.assertEqual(statuses, ["0", "1", "2", "3"])
        examples = re.findall(r"^    (bst-heights .*)$", text.split("Examples:\n", 1)[1], flags=re.MULTILINE)
        self.assertEqual(len(examples), 2)
        # Each example is a command line the tool takes (shortened to stay quick).
        for example in examples:
            with self.subTest(example=example):
                args = example.split()[1:]
                quick = [*args, "--trees", "3", "--quiet", *(["--to", "100"] if "--to" in args else [])]
                self.assertEqual(run(*quick).returncode, 0)

    def test_csv_rows_name_their_keys_method_and_version(self):
        runs = [([], "dates", "passes"),
                (["--keys", "permutation"], "permutation", "passes"),
                (["--keys", "permutation", "--method", "split"], "permutation", "split"),
                (["--cost"], "dates", "passes")]
        for extra, keys, method in runs:
            with self.subTest(extra=extra):
                result = run(*SMALL_RUN, *extra, "--csv", "-")
                self.assertEqual(result.returncode, 0, result.stderr)
                rows = list(csv.reader(io.StringIO(result.stdout)))
                # Appended after the seed: the columns before keep their places.
                self.assertEqual(rows[0][-4:], ["seed", "keys", "method", "version"])
                for row in rows[1:]:
                    self.assertEqual(row[-4:], ["3", keys, method, VERSION])


class StandardOutput(unittest.TestCase):
    def test_csv_alone_on_standard_output_and_the_table_on_standard_error(self):
        table = run(*SMALL_RUN).stdout
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "heights.csv")
            self.assertEqual(run(*SMALL_RUN, "--csv", path).returncode, 0)
            with open(path, encoding="utf-8") as f:
                written = f.read()
            result = run(*SMALL_RUN, "--csv", "-", cwd=folder)
            self.assertEqual(sorted(os.listdir(folder)), ["heights.csv"])  # no file named -
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, written)
        self.assertEqual(result.stderr, table)
        quiet = run(*SMALL_RUN, "--csv", "-", "--quiet")
        self.assertEqual((quiet.stdout, quiet.stderr), (written, ""))

    def test_csv_on_standard_output_beside_a_plot_file(self):
        with tempfile.TemporaryDirectory() as folder:
            plot = os.path.join(folder, "heights.svg")
            result = run(*SMALL_RUN, "--csv", "-", "--plot", plot)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("n,trees,"))
            with open(plot, encoding="utf-8") as f:
                self.assertIn("</svg>", f.read())


class Seeds(unittest.TestCase):
    def test_default_seeds_are_below_2_to_the_53(self):
        for _ in range(8):
            seed = int(re.match(r"seed (\d+), ", run("--sizes", "5", "--trees", "1").stdout).group(1))
            self.assertLess(seed, 2**53)

    def test_any_64_bit_seed_is_still_taken_and_recorded_whole(self):
        result = run("--sizes", "5", "--trees", "2", "--seed", str(2**64 - 1), "--csv", "-")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(list(csv.DictReader(io.StringIO(result.stdout)))[0]["seed"], str(2**64 - 1))


class Progress(unittest.TestCase):
    # About a second of trees, and a second and a half of the law.
    ARGS = ["--sizes", "100000", "--trees", "200", "--threads", "2", "--seed", "3"]

    def test_no_escape_codes_where_the_terminal_takes_none(self):
        for term in (None, "", "dumb"):
            with self.subTest(term=term):
                shown = on_terminal(self.ARGS, term)
                self.assertNotIn("\033", shown)
                self.assertNotRegex(shown, r"\r(?!\n)")  # the terminal ends lines with \r\n
                lines = shown.splitlines()
                self.assertGreaterEqual(len(lines), 1, shown)
                # Plain lines, not one a redraw: the run lasts a few seconds.
                self.assertLessEqual(len(lines), 3, shown)
                for line in lines:
                    self.assertRegex(line, r"^\[[#.]{30}\] \d+/200 trees, exact law \d+%, \d+:\d\d:\d\d left$")

    def test_redrawn_in_place_with_the_laws_share_where_it_can(self):
        shown = on_terminal(self.ARGS, "xterm-256color")
        self.assertRegex(shown, r"\r\[[#.]{30}\] \d+/200 trees, exact law \d+%, \d+:\d\d:\d\d left\033\[K")
        self.assertTrue(shown.endswith("\r\033[K"), shown[-80:])
        self.assertNotIn("exact law", on_terminal([*self.ARGS, "--no-law"], "xterm"))


def untraced_leaks():
    """The environment with LeakSanitizer off, which cannot run under ptrace
    (in a sanitizer build; elsewhere the setting means nothing)."""
    options = os.environ.get("ASAN_OPTIONS", "")
    return {**os.environ, "ASAN_OPTIONS": f"{options}:detect_leaks=0" if options else "detect_leaks=0"}


@unittest.skipUnless(shutil.which("strace"), "needs strace (Debian package strace)")
class Durable(unittest.TestCase):
    def test_each_file_is_synced_before_its_rename_and_its_folder_after(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "calls.log")
            out = os.path.join(folder, "out")
            os.mkdir(out)
            csv_file, plot = os.path.join(out, "heights.csv"), os.path.join(out, "heights.svg")
            traced = subprocess.run(
                ["strace", "-f", "-qq", "-o", log, "-e",
                 "trace=openat,fsync,fdatasync,link,linkat,rename,renameat,renameat2,close",
                 PROGRAM, *SMALL_RUN, "--csv", csv_file, "--plot", plot],
                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=TIMEOUT, env=untraced_leaks())
            self.assertEqual(traced.returncode, 0, traced.stderr)
            with open(log, encoding="utf-8") as f:
                calls = f.read().splitlines()
        for target in (csv_file, plot):
            with self.subTest(target=os.path.basename(target)):
                self.assert_synced_then_renamed(calls, target)

    def assert_synced_then_renamed(self, calls, target):
        folder, name = os.path.split(target)
        # The temporary file's descriptor: named where it is opened, or
        # unnamed (O_TMPFILE) until it is linked to its hidden name.
        linked = [re.search(r'"/proc/self/fd/(\d+)"', c).group(1) for c in calls
                  if "link" in c and f"/.{name}." in c and "/proc/self/fd/" in c]
        opened = [(i, re.search(r"= (\d+)$", c).group(1)) for i, c in enumerate(calls)
                  if "openat(" in c and "= " in c and
                  (f"/.{name}." in c or (linked and "O_TMPFILE" in c and c.endswith(f"= {linked[0]}")))]
        self.assertEqual(len(opened), 1, calls)
        start, fd = opened[0]
        renamed = [i for i, c in enumerate(calls) if re.search(r"rename\w*\(.*\.%s\..*\"%s\"" % (re.escape(name), re.escape(target)), c)]
        self.assertEqual(len(renamed), 1, calls)
        synced = [i for i in range(start, renamed[0]) if re.search(r"\bf(data)?sync\(%s\)" % fd, calls[i])]
        self.assertTrue(synced, f"no fsync({fd}) before the rename of {target}")
        # The folder, opened after the rename, synced before it is closed.
        after = calls[renamed[0]:]
        folder_fds = [re.search(r"= (\d+)$", c).group(1) for c in after
                      if "openat(" in c and f'"{folder}"' in c and "O_DIRECTORY" in c]
        self.assertTrue(folder_fds, after)
        self.assertTrue(any(re.search(r"\bfsync\(%s\)" % folder_fds[0], c) for c in after), after)


if __name__ == "__main__":
    PROGRAM, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
