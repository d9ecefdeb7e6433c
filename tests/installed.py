#!/usr/bin/env python3
"""An installed tree as its user meets it: the commands on PATH run, their
man pages are there and read, the docs' links hold, the Python module
imports from where it was put, and nothing but those was installed.

Usage: installed.py PREFIX VERSION [--python PYTHON] [--web] [--module-dir DIR]
       installed.py --install-from BUILD VERSION [...]   installs BUILD into a
                                                         temporary prefix first
A .deb's tree is checked with PREFIX = the folder it was unpacked into, /usr.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TIMEOUT = 60
COMMANDS = ["bst-fast", "bst-slow", "bst-heights", "bst-check"]


def prefixed(*parts):
    return os.path.join(ARGS.prefix, *parts)


def run(command, input_text=None, env=None):
    return subprocess.run(command, input=input_text, capture_output=True, text=True, timeout=TIMEOUT, env=env,
                          stdin=None if input_text is not None else subprocess.DEVNULL)


class Installed(unittest.TestCase):
    def test_the_commands_run(self):
        for name in COMMANDS:
            self.assertTrue(os.access(prefixed("bin", name), os.X_OK), name)
        version = run([prefixed("bin", "bst-heights"), "--version"])
        self.assertEqual(version.stdout, f"bst-heights {ARGS.version}\n")
        table = run([prefixed("bin", "bst-heights"), "--sizes", "10,1000", "--trees", "20", "--seed", "1",
                     "--csv", "-", "--quiet"])
        self.assertEqual(table.returncode, 0, table.stderr)
        self.assertTrue(table.stdout.endswith(f",1,dates,passes,{ARGS.version}\n"), table.stdout)
        self.assertEqual(run([prefixed("bin", "bst-check"), "--help"]).returncode, 0)
        # Each program is the one its name says: the slow one words its height otherwise.
        for name, height in (("bst-fast", "currently: 1"), ("bst-slow", "The height is 1")):
            with self.subTest(program=name):
                session = run([prefixed("bin", name)], "i 3 7 2011\nd\nh\nq\n")
                self.assertEqual(session.returncode, 1)
                self.assertIn("3/7/2011", session.stdout)
                self.assertIn(height, session.stdout)

    def test_each_command_has_its_man_page(self):
        pages = prefixed("share", "man", "man1")
        for name in COMMANDS:
            with self.subTest(page=name):
                with open(os.path.join(pages, name + ".1"), encoding="utf-8") as f:
                    text = f.read()
                if name == "bst-slow":
                    self.assertEqual(text, ".so man1/bst-fast.1\n")
                    continue
                self.assertTrue(text.startswith(".TH ") or text.startswith(".\\\""), text[:80])
                self.assertIn(".SH NAME", text)
                self.assertRegex(text, r"(?i)exit status")
                if shutil.which("man"):
                    shown = run(["man", "-l", os.path.join(pages, name + ".1")], env=dict(os.environ, MANWIDTH="80"))
                    self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                    self.assertIn("EXAMPLES", shown.stdout)

    def test_the_docs_and_their_links(self):
        docs = prefixed("share", "doc", "bst-heights")
        with open(os.path.join(docs, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        targets = re.findall(r"\]\(((?:docs|LICENSE)[^)#]*)", readme)
        self.assertTrue(targets)
        for target in targets:
            self.assertTrue(os.path.exists(os.path.join(docs, target)), target)

    def test_the_module_imports_from_where_it_was_put(self):
        if not ARGS.python:
            self.skipTest("the module is not built")
        folder = prefixed(ARGS.module_dir)
        script = ("import bst_heights, sys; print(bst_heights.__version__);"
                  "print(bst_heights.heights(1000, 20, seed=1).mean())")
        result = run([ARGS.python, "-c", script], env=dict(os.environ, PYTHONPATH=folder))
        self.assertEqual(result.returncode, 0, result.stderr)
        version, mean = result.stdout.split()
        table = run([prefixed("bin", "bst-heights"), "--sizes", "1000", "--trees", "20", "--seed", "1",
                     "--csv", "-", "--quiet", "--no-law"]).stdout
        self.assertEqual(version, ARGS.version)
        self.assertEqual(float(mean), float(table.splitlines()[1].split(",")[2]))

    def test_the_web_page(self):
        if not ARGS.web:
            self.skipTest("no web build was installed")
        page = prefixed("share", "bst-heights")
        for name in ("bst-heights.html", "web/index.html", "web/fast/sample.wasm", "web/slow/sample.wasm"):
            self.assertGreater(os.path.getsize(os.path.join(page, name)), 0, name)

    def test_nothing_else(self):
        expected = {"bin", "share", *(["lib"] if ARGS.python else [])}
        self.assertEqual(set(os.listdir(ARGS.prefix)), expected)
        self.assertEqual(sorted(os.listdir(prefixed("bin"))), sorted(COMMANDS))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("prefix")
    parser.add_argument("version")
    parser.add_argument("--install-from", action="store_true")
    parser.add_argument("--python")
    parser.add_argument("--module-dir", default="lib/python3/dist-packages")
    parser.add_argument("--web", action="store_true")
    ARGS = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        if ARGS.install_from:
            subprocess.run(["cmake", "--install", ARGS.prefix, "--prefix", folder], check=True,
                           stdout=subprocess.DEVNULL, timeout=TIMEOUT)
            ARGS.prefix = folder
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
