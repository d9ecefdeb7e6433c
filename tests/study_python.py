#!/usr/bin/env python3
"""The Python module bst_heights beside the command line: the same trees
for the same seed, the same exact laws, a clear Python exception for every
bad argument, the GIL released while it works, and Ctrl-C heard promptly.

Usage: study_python.py FOLDER-OF-THE-MODULE PATH-TO-bst-heights
"""
import csv
import inspect
import io
import os
import pydoc
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

PROGRAM = ""
MODULE_FOLDER = ""
TIMEOUT = 120


def command_line_row(*args):
    """The CSV row of a run of one size."""
    result = subprocess.run([PROGRAM, *args, "--csv", "-", "--quiet"], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=TIMEOUT, check=True)
    (row,) = csv.DictReader(io.StringIO(result.stdout))
    return row


class SameTreesAsTheCommandLine(unittest.TestCase):
    def test_heights_are_those_the_command_line_counts(self):
        runs = [(1000, 300, "dates", "passes"), (50, 500, "permutation", "passes"),
                (10**6, 40, "permutation", "split"), (1, 3, "dates", "passes")]
        for n, trees, keys, method in runs:
            for seed in (1, 2**53 - 1, 2**64 - 1):
                with self.subTest(n=n, keys=keys, method=method, seed=seed):
                    heights = bst_heights.heights(n, trees, seed=seed, keys=keys, method=method, threads=3)
                    self.assertEqual((heights.shape, heights.dtype), ((trees,), numpy.int32))
                    row = command_line_row("--sizes", str(n), "--trees", str(trees), "--seed", str(seed),
                                           "--keys", keys, "--method", method, "--no-law")
                    self.assertEqual((int(row["min"]), int(row["max"])), (heights.min(), heights.max()))
                    self.assertEqual(float(row["mean"]), heights.sum() / trees)
                    self.assertAlmostEqual(float(row["sd"]), heights.std(), places=12)

    def test_each_tree_keeps_its_height_whatever_the_threads_and_the_count(self):
        one = bst_heights.heights(3000, 64, seed=11, threads=1)
        numpy.testing.assert_array_equal(one, bst_heights.heights(3000, 64, seed=11, threads=8))
        # Tree i is fixed by its seed, its size and its number alone.
        numpy.testing.assert_array_equal(one[:16], bst_heights.heights(3000, 16, seed=11))

    def test_laws_are_the_command_lines(self):
        row = command_line_row("--sizes", "1000", "--trees", "1", "--seed", "1")
        mean, sd, mass = bst_heights.law(1000)
        self.assertEqual((mean, sd), (float(row["exact_mean"]), float(row["exact_sd"])))
        self.assertAlmostEqual(mass.sum(), 1, places=12)
        self.assertAlmostEqual((numpy.arange(len(mass)) * mass).sum(), mean, places=9)
        self.assertEqual(bst_heights.law(0)[0], 0)
        self.assertAlmostEqual(bst_heights.law(10)[0], 6397 / 1134, places=14)
        costs = bst_heights.cost_law(10)
        self.assertEqual(len(costs), 11)
        self.assertEqual(costs[1], 2)  # one key: the root's two empty links
        self.assertAlmostEqual(costs[10], 122.92711640211641, places=10)

    def test_small_laws_hold_every_height_and_sum_to_one(self):
        for n in range(13):
            with self.subTest(n=n):
                mean, _, mass = bst_heights.law(n)
                # A chain of n keys is n tall, so heights 0..n all have a place.
                self.assertEqual(len(mass), n + 1)
                self.assertGreater(mass[-1], 0)
                self.assertAlmostEqual(mass.sum(), 1, places=12)
                self.assertAlmostEqual((numpy.arange(n + 1) * mass).sum(), mean, places=12)
        numpy.testing.assert_allclose(bst_heights.law(3)[2], [0, 0, 1 / 3, 2 / 3], atol=1e-13)

    def test_new_seeds_are_below_2_to_the_53(self):
        seeds = {bst_heights.new_seed() for _ in range(20)}
        self.assertTrue(all(0 <= s < 2**53 for s in seeds), seeds)
        self.assertGreater(len(seeds), 1)

    def test_version_is_the_command_lines(self):
        version = subprocess.run([PROGRAM, "--version"], capture_output=True, text=True, timeout=TIMEOUT).stdout
        self.assertEqual(version, f"bst-heights {bst_heights.__version__}\n")


class BadArguments(unittest.TestCase):
    def test_each_is_a_clear_exception(self):
        h = bst_heights.heights
        cases = [
            (lambda: h(0, 10), ValueError, "n must be at least 1, not 0"),
            (lambda: h(10, 0), ValueError, "trees must be at least 1"),
            (lambda: h(10, 10**9 + 1), ValueError, "trees must be at most 1000000000"),
            (lambda: h(10, 10, keys="shuffled"), ValueError, "keys: 'shuffled' is neither dates nor permutation"),
            (lambda: h(10, 10, method="halves"), ValueError, "method: 'halves' is neither passes nor split"),
            (lambda: h(10, 10, method="split"), ValueError, "method='split' needs keys='permutation'"),
            (lambda: h(10, 10, threads=0), ValueError, "threads must be at least 1"),
            (lambda: h(10, 10, threads=1025), ValueError, "threads must be at most 1024"),
            (lambda: h(10, 10, seed=-1), ValueError, "seed must be a whole number from 0 to 2\\*\\*64 - 1"),
            (lambda: h(10, 10, seed=2**64), ValueError, "not 18446744073709551616"),
            (lambda: h(10, 10, seed="7"), TypeError, "incompatible function arguments"),
            (lambda: h(10.5, 10), TypeError, "incompatible function arguments"),
            (lambda: h(True, 3), TypeError, "incompatible function arguments"),
            (lambda: h(numpy.bool_(True), 3), TypeError, "incompatible function arguments"),
            (lambda: h(10, 3, threads=numpy.bool_(True)), TypeError, "incompatible function arguments"),
            (lambda: h(10, 3, seed=True), ValueError, "seed must be a whole number"),
            (lambda: h(2**63, 10), ValueError, "n must be at most 9223372036854775807, not 9223372036854775808"),
            (lambda: h(10**30, 5), ValueError, "n must be at most"),
            (lambda: h(10, -10**30), ValueError, "trees must be at least 1, not -1000000000000000000000000000000"),
            (lambda: h(10, 10, threads=2**70), ValueError, "threads must be at most 1024"),
            (lambda: bst_heights.law(10**40), ValueError, "n must be at most 10000000"),
            (lambda: h(10, 10, 7), TypeError, "incompatible function arguments"),  # seed is keyword only
            (lambda: h(10**11, 2, keys="permutation"), MemoryError, "more than the .* of memory here"),
            (lambda: bst_heights.law(-1), ValueError, "n must be at least 0"),
            (lambda: bst_heights.law(10**7 + 1), ValueError, "n must be at most 10000000"),
            (lambda: bst_heights.cost_law(20001), ValueError, "n must be at most 20000"),
        ]
        for call, kind, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(kind, message):
                    call()
        # A typed NUL does not cut the text short.
        with self.assertRaises(ValueError) as raised:
            h(10, 10, keys="per\0mutation")
        self.assertEqual(str(raised.exception), "keys: 'per\0mutation' is neither dates nor permutation")
        # Splitting takes sizes whose keys would not fit.
        self.assertEqual(len(h(10**9, 2, keys="permutation", method="split")), 2)
        # numpy's integers are whole numbers too.
        self.assertEqual(len(h(numpy.int64(10), numpy.int32(3))), 3)


class SameRefusalsAsTheCommandLine(unittest.TestCase):
    def test_bad_sampling_is_refused_in_the_same_words(self):
        """Each refusal word for word, but for how each spells a field:
        --keys permutation on the command line, keys='permutation' here."""
        def python_spelling(message):
            message = re.sub(r"--(\w+) (\w+) needs --(\w+) (\w+)", r"\1='\2' needs \3='\4'", message)
            return re.sub(r"^--(\w+):", r"\1:", message)

        cases = [
            (["--keys", "shuffled"], {"keys": "shuffled"}),
            (["--method", "halves"], {"method": "halves"}),
            (["--method", "halves", "--keys", "permutation"], {"method": "halves", "keys": "permutation"}),
            (["--method", "split"], {"method": "split"}),
            (["--method", "split", "--keys", "dates"], {"method": "split", "keys": "dates"}),
            (["--keys", "shuffled", "--method", "split"], {"keys": "shuffled", "method": "split"}),
        ]
        for args, keywords in cases:
            with self.subTest(args=args):
                refused = subprocess.run([PROGRAM, "--sizes", "10", "--trees", "10", *args], capture_output=True,
                                         stdin=subprocess.DEVNULL, text=True, timeout=TIMEOUT)
                self.assertEqual((refused.returncode, refused.stdout), (2, ""))
                self.assertTrue(refused.stderr.startswith("bst-heights: "), refused.stderr)
                with self.assertRaises(ValueError) as raised:
                    bst_heights.heights(10, 10, **keywords)
                self.assertEqual(str(raised.exception),
                                 python_spelling(refused.stderr.removeprefix("bst-heights: ").rstrip("\n")))


def fresh_python(code):
    """`code` run by a Python of its own that has imported nothing yet."""
    return subprocess.run([sys.executable, "-c", code], env={**os.environ, "PYTHONPATH": MODULE_FOLDER},
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=TIMEOUT)


class WhatPythonsToolsSee(unittest.TestCase):
    def test_help_shows_each_functions_own_signature(self):
        signatures = {
            "heights": "(n, trees, *, seed=None, keys='dates', method='passes', threads=None)",
            "law": "(n)", "cost_law": "(n)", "new_seed": "()",
        }
        for name, signature in signatures.items():
            with self.subTest(name):
                self.assertEqual(str(inspect.signature(getattr(bst_heights, name))), signature)
        page = pydoc.render_doc(bst_heights, renderer=pydoc.plaintext)
        self.assertIn("heights(n, trees, *, seed=None", page)
        self.assertNotIn("PyCapsule", page)

    def test_without_numpy_the_import_says_what_is_missing(self):
        result = fresh_python("import sys; sys.modules['numpy'] = None; import bst_heights")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("ImportError: bst_heights returns numpy arrays and needs numpy (Debian: python3-numpy)",
                      result.stderr)


class Threads(unittest.TestCase):
    def test_first_calls_may_come_from_several_threads_at_once(self):
        # Each of a fresh interpreter's threads makes its first call at once;
        # a deadlock among them ends in the timeout.
        result = fresh_python(
            "import threading, bst_heights as b\n"
            "calls = [lambda: b.law(10), lambda: b.law(12), lambda: b.cost_law(5), lambda: b.heights(10, 2)]\n"
            "start = threading.Barrier(len(calls))\n"
            "done = []\n"
            "def first(call):\n"
            "    start.wait()\n"
            "    done.append(call())\n"
            "threads = [threading.Thread(target=first, args=(call,)) for call in calls]\n"
            "[t.start() for t in threads]\n"
            "[t.join() for t in threads]\n"
            "print(len(done))\n")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "4\n", ""))

    def test_the_gil_is_released_while_it_measures(self):
        done = []
        worker = threading.Thread(target=lambda: done.append(bst_heights.heights(10**6, 60, seed=1, threads=1)))
        beats = 0
        worker.start()
        deadline = time.monotonic() + TIMEOUT
        while worker.is_alive() and time.monotonic() < deadline:
            beats += 1
            time.sleep(0.001)
        worker.join(timeout=TIMEOUT)
        self.assertEqual(len(done), 1)
        # Held, it would leave this thread a beat or two in all.
        self.assertGreater(beats, 50)

    def test_the_gil_is_released_while_the_laws_are_worked_out(self):
        for name, call in (("law", lambda: bst_heights.law(10**5)), ("cost_law", lambda: bst_heights.cost_law(8000))):
            with self.subTest(name):
                worker = threading.Thread(target=call)
                beats = 0
                worker.start()
                while worker.is_alive():
                    beats += 1
                    time.sleep(0.001)
                worker.join()
                self.assertGreater(beats, 50)


class Interrupts(unittest.TestCase):
    """Ctrl-C during a long call: KeyboardInterrupt within seconds, not
    after the whole run, with its workers stopped and joined."""

    def setUp(self):
        # A shell's background job starts with SIGINT ignored.
        self.before = signal.signal(signal.SIGINT, signal.default_int_handler)

    def tearDown(self):
        signal.signal(signal.SIGINT, self.before)

    def test_each_long_call_stops_soon_after_ctrl_c(self):
        # Each would run for minutes uninterrupted but the cost law, which
        # runs for seconds; they are told to stop once under way.
        calls = [
            ("heights", lambda: bst_heights.heights(2 * 10**5, 10**6, seed=1, threads=2), 1.0, 5),
            ("split", lambda: bst_heights.heights(10**8, 10**5, seed=1, keys="permutation", method="split",
                                                  threads=2), 1.0, 5),
            ("law", lambda: bst_heights.law(2 * 10**6), 1.0, 5),
            ("cost_law", lambda: bst_heights.cost_law(20000), 0.3, 3),
        ]
        threads = threading.active_count()
        for name, call, after, within in calls:
            with self.subTest(name):
                timer = threading.Timer(after, os.kill, (os.getpid(), signal.SIGINT))
                timer.start()
                started = time.monotonic()
                try:
                    call()
                    timer.join()
                    time.sleep(0.1)  # an interrupt heard only after the call lands here
                except KeyboardInterrupt:
                    pass
                timer.join()
                self.assertLess(time.monotonic() - started - after, within)
                self.assertEqual(threading.active_count(), threads)
        # The module works on after them.
        self.assertEqual(len(bst_heights.heights(100, 3, seed=1)), 3)


if __name__ == "__main__":
    MODULE_FOLDER = sys.argv[1]
    sys.path.insert(0, MODULE_FOLDER)
    PROGRAM = sys.argv[2]
    import numpy
    import numpy.testing
    import bst_heights
    unittest.main(argv=sys.argv[:1], verbosity=2)
