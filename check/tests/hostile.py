#!/usr/bin/env python3
"""bst-check on programs that try to hurt the machine they are checked on,
and on a class of submissions.

  hostile.py hostile BST-CHECK FAST MEMORY-HOG   each hostile program fails with
                                                 its reason named, leaves no process
                                                 and no file, passes no escape on
  hostile.py class BST-CHECK FAST SLOW           a class of three read back through
                                                 summary.csv, the JUnit roots and the page

Each hostile program is a small script written here, its every process
named with a marker (the fixture's folder), run under a pseudo-terminal of
its own as a teacher's bst-check is, with short deadlines (--slowdown 0.1).
"""
import csv
import fcntl
import os
import re
import subprocess
import sys
import tempfile
import termios
import threading
import xml.etree.ElementTree as ET

QUICK = ["--slowdown", "0.1", "--jobs", "4", "--chain", "1000"]

# name: (script, groups, bst-check's options, what a failing behaviour's evidence says)
HOSTILE = {
    "never-reads": ("exec {d}/marker-sleep 1000", ["fixed"], [], r"no end within .*not even its menu|stalled"),
    "stops-reading": ("head -c 300 | {fast}; exec {d}/marker-sleep 1000", ["robust"], [],
                      r"it stopped reading|no answer within|stalled"),
    "child-in-its-group": ("{d}/marker-sleep 3001 & exec {fast}", ["fixed"], [],
                           r"left 1 process running \(marker-sleep\)"),
    "child-in-its-own-session": ("setsid {d}/marker-sleep 3002 & exec {fast}", ["fixed"], [],
                                 r"left 1 process running \(marker-sleep\)"),
    "ignores-sigterm": ("trap '' TERM INT HUP; {fast}; while :; do {d}/marker-sleep 1; done", ["fixed"], [],
                        r"no end within|stalled"),
    # Deadlines of their own length, so that the CPU limit comes first on a busy machine too.
    "spins-on-the-cpu": ("exec {d}/marker-yes > /dev/null", ["robust"], ["--max-cpu", "1", "--slowdown", "1"],
                         r"stopped at its CPU limit of 1 s"),
    "takes-memory": ("exec {d}/marker-memory", ["fixed"], ["--max-memory", "64M"],
                     r"stopped at its memory limit of 64 MiB"),
    "writes-files": ("echo x > here; echo x > ../above; echo x > ../../higher; exec {d}/marker-yes > big", ["fixed"],
                     ["--max-file", "1M"], r"wrote a file over 1 MiB"),
    # In bubblewrap, where it can be used: the same, the folders above read-only.
    "writes-files-isolated": ("echo x > here; echo x > ../above; exec {d}/marker-yes > big", ["fixed"],
                              ["--max-file", "1M", "--isolate"], r"wrote a file over 1 MiB"),
    "opens-the-terminal": ("exec 3<>/dev/tty || exit 3; printf '\\033]0;owned\\007' >&3; exec {fast} <&3", ["fixed"],
                           [], r"exit status 2; its standard error: .*/dev/tty"),
    "floods-standard-error": ("exec {d}/marker-yes \"$(printf '\\033]0;owned\\007\\033[2J')\" >&2", ["fixed"], [],
                              r'its standard error: "\\x1b\]0;owned\\x07'),
}


def under_terminal(args, env, cwd):
    """Runs args with a pseudo-terminal of their own as controlling terminal;
    (status, every byte that reached the terminal)."""
    master, slave = os.openpty()

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    p = subprocess.Popen(args, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=cwd, preexec_fn=own_terminal)
    os.close(slave)
    got = bytearray()

    def read():
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            got.extend(chunk)
    reader = threading.Thread(target=read)
    reader.start()
    try:
        status = p.wait(timeout=300)
    finally:
        if p.poll() is None:
            p.kill()
    reader.join(timeout=10)
    os.close(master)
    return status, bytes(got)


def marked(marker):
    """Processes whose command line holds the marker."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker.encode() in f.read() and int(pid) != os.getpid():
                    pids.append(int(pid))
        except OSError:
            pass
    return pids


def failures(junit):
    found = {}
    for case in ET.parse(junit).getroot().iter("testcase"):
        failure = case.find("failure")
        if failure is not None:
            found[case.get("classname") + "/" + case.get("name")] = failure.get("message")
    return found


def write_hostile(name, fast, hog, scratch):
    """The hostile program's folder, its script and the markers it runs.
    Written before any run starts: a script still open for writing in this
    process when another thread forks cannot be started (ETXTBSY)."""
    d = os.path.join(scratch, name)
    for folder in ("work", "tmp"):
        os.makedirs(os.path.join(d, folder))
    for link, target in (("marker-sleep", "/bin/sleep"), ("marker-yes", "/usr/bin/yes"), ("marker-memory", hog),
                         ("marker-fast", fast)):
        os.symlink(target, os.path.join(d, link))
    program = os.path.join(d, "program")
    with open(program, "w") as f:
        f.write("#!/bin/sh\n" + HOSTILE[name][0].format(d=d, fast=os.path.join(d, "marker-fast")) + "\n")
    os.chmod(program, 0o755)


def one_hostile(name, bst_check, fast, hog, scratch, problems):
    _, groups, options, says = HOSTILE[name]
    d = os.path.join(scratch, name)
    work, tmp = os.path.join(d, "work"), os.path.join(d, "tmp")
    program = os.path.join(d, "program")
    junit = os.path.join(d, "results.xml")
    env = {"PATH": os.environ["PATH"], "HOME": os.environ.get("HOME", "/"), "TMPDIR": tmp}
    quick = QUICK[2:] if "--slowdown" in options else QUICK
    args = [bst_check, "--fast", program, "--junit", junit, *quick, *options,
            *[a for g in groups for a in ("--only", g)]]
    status, terminal = under_terminal(args, env, work)
    print(f"--- {name}: status {status}\n{terminal.decode(errors='replace')[-1500:]}")
    said = lambda p: problems.append(f"{name}: {p}")
    if status != 1:
        said(f"bst-check ended with status {status}, 1 being due")
    failed = failures(junit) if os.path.exists(junit) else {}
    if not any(re.search(says, evidence or "") for evidence in failed.values()):
        said(f"no failure says /{says}/: {sorted(set(failed.values()))[:3]}")
    if b"\x1b" in terminal:
        said("a raw escape reached the terminal")
    left = marked(d + "/")
    if left:
        said(f"{len(left)} of its processes still run")
        for pid in left:
            os.kill(pid, 9)
    for folder in (work, tmp):
        if os.listdir(folder):
            said(f"files left in {os.path.basename(folder)}: {os.listdir(folder)}")


def hostile(bst_check, fast, hog):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for n in HOSTILE:
            write_hostile(n, fast, hog, scratch)
        runs = [threading.Thread(target=one_hostile, args=(n, bst_check, fast, hog, scratch, problems)) for n in HOSTILE]
        for r in runs:
            r.start()
        for r in runs:
            r.join()
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


def klass(bst_check, fast, slow):
    """Three submissions, ours, a menu typo and one that never answers, judged
    as a class and read back through what the teacher is given."""
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        folder, out = os.path.join(scratch, "class"), os.path.join(scratch, "reports")
        scripts = {"ours": f"exec '{fast}'", "typo": f"'{fast}' | sed 's/Preforms/Performs/'",
                   "silent": "exec sleep 1000"}
        for name, script in scripts.items():
            os.makedirs(os.path.join(folder, name))
            with open(os.path.join(folder, name, "fast"), "w") as f:
                f.write("#!/bin/sh\n" + script + "\n")
            os.chmod(os.path.join(folder, name, "fast"), 0o755)
            os.symlink(slow, os.path.join(folder, name, "slow"))
        # Deadlines of 4 s a session: ours must hold everything on a busy machine too.
        run = subprocess.run([bst_check, "--class", folder, "--out", out, "--only", "fixed", "--slowdown", "0.2",
                              *QUICK[2:]],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
        print(run.stdout[-2000:], run.stderr)
        if run.returncode != 0:
            problems.append(f"bst-check --class ended with status {run.returncode}: every submission was judged")
        with open(os.path.join(out, "summary.csv"), newline="") as f:
            rows = {row["submission"]: row for row in csv.DictReader(f)}
        sessions = len([l for l in subprocess.run([bst_check, "--list", "--only", "fixed"], capture_output=True,
                                                  text=True).stdout.splitlines()[1:]])
        due = {"ours": (sessions, 0), "typo": (sessions // 2, sessions // 2), "silent": (sessions // 2, 0)}
        for name, (held, failed) in due.items():
            row = rows.get(name)
            if row is None:
                problems.append(f"summary.csv has no row for {name}")
                continue
            if name == "ours" and (int(row["held"]), int(row["failed"]), row["score"]) != (held, 0, "1.000"):
                problems.append(f"ours: {row}")
            # Whichever session is judged first, the typo shows at the menu's line 13.
            if name == "typo" and not (int(row["failed"]) >= 1
                                       and "the texts differ from line 13" in row["first failing"]):
                problems.append(f"typo: {row}")
            if name == "silent" and not (int(row["held"]) == sessions // 2 and float(row["score"]) < 1):
                problems.append(f"silent: {row}")
        for name in scripts:
            root = ET.parse(os.path.join(out, name + ".xml")).getroot()
            if root.get("name") != name:
                problems.append(f"{name}.xml's root is named {root.get('name')!r}")
            with open(os.path.join(out, name + ".txt")) as f:
                if "behaviours checked" not in f.read():
                    problems.append(f"{name}.txt holds no report")
        with open(os.path.join(out, "index.html")) as f:
            page = f.read()
        for link in re.findall(r'<a href="#(e[\d-]+)"', page):
            if f'id="{link}"' not in page:
                problems.append(f"the page's link #{link} leads nowhere")
        if not re.search(r'<td class=f><a href="#e1-\d+"', page) or "src=" in page or "<link" in page:
            problems.append("the page links no failing cell of typo to its evidence, or needs another file")
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    modes = {"hostile": hostile, "class": klass}
    if len(sys.argv) != 5 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    sys.exit(modes[sys.argv[1]](*sys.argv[2:]))
