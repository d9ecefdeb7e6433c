#!/usr/bin/env python3
"""An installed tree as its user meets it: the commands on PATH run and
describe themselves, the installed checker checks the installed programs
from its installed table, their man pages are there (gzipped) and read,
their shell completions offer every option, the docs' links hold beside
the copyright and changelog Debian asks for, the Python module imports
from where it was put and Python's tools know it, and nothing but those was
installed.

Usage: installed.py PREFIX VERSION [--python PYTHON] [--web] [--module-dir DIR] [--deb DEB]
       installed.py --install-from BUILD VERSION [...]   installs BUILD into a
                                                         temporary prefix first
A .deb's tree is checked with PREFIX = the folder it was unpacked into, /usr;
with --deb, lintian's verdict on the .deb itself too, where lintian is
installed.
"""
import argparse
import gzip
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


def completed(script, command, *words, cwd=None):
    """What bash's completion from `script` offers for the last of `words`
    typed after `command`, as bash's compgen finds it (in `cwd`)."""
    session = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
               'registered=$(complete -p "$1"); function=${registered#*-F }; function=${function%% *}; '
               '"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"; '
               'printf "%s\\n" "${COMPREPLY[@]}"')
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c", session, "bash", script, command, *words],
                          capture_output=True, text=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return done.stdout.split()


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
        # Each program is the one its name says: the slow one words its height otherwise.
        for name, height in (("bst-fast", "currently: 1"), ("bst-slow", "The height is 1")):
            with self.subTest(program=name):
                session = run([prefixed("bin", name)], "i 3 7 2011\nd\nh\nq\n")
                self.assertEqual(session.returncode, 1)
                self.assertIn("3/7/2011", session.stdout)
                self.assertIn(height, session.stdout)

    def test_the_checker_checks_the_installed_programs_from_its_installed_table(self):
        # Sanitized programs keep their options and need no memory limit
        # (AddressSanitizer's shadow memory alone is terabytes of address space).
        sanitizers = [n for n in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS") if n in os.environ]
        unlimited = [a for n in sanitizers for a in ("--env", n)] + (["--max-memory", "none"] if sanitizers else [])
        check = run([prefixed("bin", "bst-check"), "--fast", prefixed("bin", "bst-fast"),
                     "--slow", prefixed("bin", "bst-slow"), "--only", "fixed", *unlimited])
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertRegex(check.stdout, r"behaviours checked in .*: \d+ hold, 0 fail")

    def test_each_command_describes_itself_within_the_terminals_width(self):
        for name, flag in [(n, f) for n in ("bst-heights", "bst-check") for f in ("--version", "-V", "--help")]:
            for columns in (None, "80", "40", "60", "120"):
                with self.subTest(command=name, flag=flag, COLUMNS=columns):
                    command = prefixed("bin", name)
                    if flag != "--help" and flag not in run([command, "--help"]).stdout:
                        self.skipTest(f"{name} does not take {flag} yet")
                    env = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
                    if columns:
                        env["COLUMNS"] = columns
                    answer = run([command, flag], env=env)
                    self.assertEqual((answer.returncode, answer.stderr), (0, ""))
                    widest = max(answer.stdout.splitlines(), key=len)
                    self.assertLessEqual(len(widest), int(columns or 80), widest)
                    if flag == "--help":
                        self.assertRegex(answer.stdout, r"(?s)Exit status:.*Examples?:")
                    else:
                        self.assertEqual(answer.stdout, f"{name} {ARGS.version}\n")

    def test_the_shells_complete_every_option_and_the_words_an_option_takes(self):
        words = {"bst-heights": {"--keys": ["dates", "permutation"], "--method": ["passes", "split"]},
                 "bst-check": {"--only": ["fixed", "random", "cost", "robust"]}}
        for name, taking in words.items():
            with self.subTest(command=name):
                script = prefixed("share", "bash-completion", "completions", name)
                helped = run([prefixed("bin", name), "--help"]).stdout
                options = {o for line in helped.splitlines() if line.startswith("  -")
                           for o in line.split()[0].split(",")}
                self.assertEqual(set(completed(script, name, "-")), options)
                self.assertEqual(completed(script, name, "--vers"), ["--version"])
                for option, offered in taking.items():
                    self.assertEqual(completed(script, name, option, ""), offered, option)
                    self.assertEqual(completed(script, name, "--quiet", option, offered[0][:2]), offered[:1])
                # Every option that takes a file offers the file names there.
                files = {o for line in helped.splitlines() if re.match(r"  -\S+ (FILE|PATH)\b", line)
                         for o in line.split()[0].split(",")}
                self.assertTrue(files, helped)
                with tempfile.TemporaryDirectory() as folder:
                    open(os.path.join(folder, "heights-old.csv"), "w").close()
                    for option in files:
                        self.assertEqual(completed(script, name, option, "hei", cwd=folder), ["heights-old.csv"],
                                         option)
                fish = prefixed("share", "fish", "vendor_completions.d", name + ".fish")
                zsh = prefixed("share", "zsh", "vendor-completions", "_" + name)
                for place in (zsh, fish):
                    with open(place, encoding="utf-8") as f:
                        text = f.read()
                    for option in options:
                        self.assertIn(option.lstrip("-"), text, place)
                # zsh's _arguments offers each word of a "(A B)" action, and "(A,B)" as one word.
                with open(zsh, encoding="utf-8") as f:
                    arguments = f.read()
                for option, offered in taking.items():
                    action = re.search(r"\*" + re.escape(option) + r"\[.*?\]:[^:']*:\(([^)']*)\)'", arguments)
                    self.assertIsNotNone(action, option)
                    self.assertEqual(action.group(1).split(), offered, option)
                if shutil.which("fish"):  # fish completes a typed line itself
                    for option, offered in taking.items():
                        shown = run(["fish", "--no-config", "-c", f'source {fish}; complete -C "{name} {option} "'])
                        words = sorted(line.split("\t")[0] for line in shown.stdout.splitlines())
                        self.assertEqual(words, sorted(offered), option)

    def test_each_command_has_its_man_page(self):
        pages = prefixed("share", "man", "man1")
        self.assertEqual(os.readlink(os.path.join(pages, "bst-slow.1.gz")), "bst-fast.1.gz")
        for name in COMMANDS:
            with self.subTest(page=name):
                page = os.path.join(pages, name + ".1.gz")
                with gzip.open(page, "rt", encoding="utf-8") as f:
                    text = f.read()
                self.assertTrue(text.startswith(".TH ") or text.startswith(".\\\""), text[:80])
                sections = ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]
                if name != "bst-check":  # its page is written beside the checker, and names bst-heights only
                    sections += ["ENVIRONMENT", "FILES"]
                    for other in ("bst-fast", "bst-heights", "bst-check"):
                        if other != name and not (name == "bst-slow" and other == "bst-fast"):
                            self.assertIn(f".BR {other} (1)", text)
                for section in sections:
                    self.assertRegex(text, rf'\.SH "?{section}"?\n', section)
                if shutil.which("man"):
                    shown = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="80"))
                    self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                    self.assertIn("EXAMPLES", shown.stdout)

    def test_the_docs_and_their_links(self):
        docs = prefixed("share", "doc", "bst-heights")
        with open(os.path.join(docs, "copyright"), encoding="utf-8") as f:
            copyright_file = f.read()
        self.assertTrue(copyright_file.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                                  "copyright-format/1.0/\n"))
        self.assertIn("\nLicense: MIT\n Permission is hereby granted", copyright_file)
        with gzip.open(os.path.join(docs, "changelog.gz"), "rt", encoding="utf-8") as f:
            changelog = f.read()
        self.assertTrue(changelog.startswith(f"bst-heights ({ARGS.version}) "), changelog)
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

    def test_pythons_tools_know_the_module(self):
        if not ARGS.python:
            self.skipTest("the module is not built")
        env = dict(os.environ, PYTHONPATH=prefixed(ARGS.module_dir))
        script = ('import importlib.metadata as m; d = m.distribution("bst-heights");'
                  'print(d.version, d.metadata["License"], d.metadata["Summary"], sep="|")')
        known = run([ARGS.python, "-c", script], env=env)
        self.assertEqual(known.returncode, 0, known.stderr)
        version, licence, summary = known.stdout.rstrip("\n").split("|")
        self.assertEqual((version, licence), (ARGS.version, "MIT"))
        self.assertIn("binary search trees", summary)
        if run([ARGS.python, "-m", "pip", "--version"]).returncode != 0:
            self.skipTest(f"{ARGS.python} has no pip")
        shown = run([ARGS.python, "-m", "pip", "show", "bst-heights"], env=env)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn(f"Version: {ARGS.version}\n", shown.stdout)

    def test_the_package_brings_what_its_tools_run_with(self):
        """apt installs a package's Recommends by default: gnuplot for the
        plots, numpy for the module, man-db for the pages and
        bash-completion to load the completions."""
        if not ARGS.deb:
            self.skipTest("no .deb given")
        field = run(["dpkg-deb", "-f", ARGS.deb, "Recommends"]).stdout
        recommended = [{name.split()[0] for name in choice.split("|")} for choice in field.split(",")]
        for wanted in ("gnuplot-nox", "python3-numpy", "man-db", "bash-completion"):
            self.assertTrue(any(wanted in choice for choice in recommended), f"{wanted} in {field!r}")

    def test_lintian_finds_nothing_to_fix(self):
        if not ARGS.deb:
            self.skipTest("no .deb given")
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        verdict = subprocess.run(["lintian", ARGS.deb], capture_output=True, text=True, timeout=300)
        # Errors and warnings; the maintainer's address is whoever builds it's to set.
        found = [line for line in verdict.stdout.splitlines()
                 if re.match(r"[EW]: ", line) and "Maintainer " not in line]
        self.assertEqual(found, [])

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
    parser.add_argument("--deb")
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
