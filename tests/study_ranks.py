#!/usr/bin/env python3
"""bst-heights as an MPI job of 1 to 4 ranks, beside the same run alone:
the same table and the same files to the byte, errors reported once, a
killed rank ending the job with no file left behind, and the progress bar
of the whole job on the terminal it was started from.

Usage: study_ranks.py PATH-TO-bst-heights PATH-TO-mpiexec
"""
import fcntl
import os
import pty
import re
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from study_cli import read_all, wait_for_files_in

PROGRAM = ""
MPIEXEC = ""
TIMEOUT = 120


def mpirun(ranks, *args):
    return [MPIEXEC, "-n", str(ranks), "--oversubscribe", "--bind-to", "none", PROGRAM, *args]


def run(command, **options):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT, text=True, **options)


def tool_lines(stderr):
    """The lines the tool wrote, not the launcher's own report around them."""
    return [line for line in stderr.splitlines() if line.startswith("bst-heights:")]


class Ranks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def outputs(self, command, files, args):
        """Standard output and the content of every file a run wrote."""
        folder = tempfile.mkdtemp(dir=self.dir)
        named = [arg.format(dir=folder) for arg in args]
        result = run(command(*named))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(tool_lines(result.stderr), [])
        contents = {}
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                contents[name] = f.read().replace(folder.encode(), b"DIR")
        self.assertEqual(sorted(os.listdir(folder)), sorted(files))
        return result.stdout, contents

    def test_any_number_of_ranks_gives_the_table_and_files_of_one_process(self):
        plots = ["--plot", "{dir}/heights.svg", "--distribution", "{dir}/shares.svg",
                 "--cost-plot", "{dir}/costs.svg", "--offset-plot", "{dir}/offsets.svg"]
        every_file = ["heights.csv", "heights.svg", "shares.svg", "costs.svg", "offsets.svg"]
        # Seven trees a size: no rank count divides them; three: some ranks have none.
        common = ["--sizes", "1,2,10,60,300,5000", "--seed", "11", "--threads", "2", "--csv", "{dir}/heights.csv",
                  "--cost", "--cost-max", "300"]
        cases = [
            (["--trees", "7", *plots], every_file),
            (["--trees", "7", "--keys", "permutation"], ["heights.csv"]),
            (["--trees", "7", "--keys", "permutation", "--method", "split", "--verify"], ["heights.csv"]),
            (["--trees", "3", "--keys", "permutation"], ["heights.csv"]),
        ]
        for extra, files in cases:
            args = common + extra
            alone_out, alone_files = self.outputs(lambda *a: [PROGRAM, *a], files, args)
            alone_head, alone_rest = alone_out.split("\n", 1)
            self.assertRegex(alone_head, r"^seed 11, \d+ trees per size, \d+ threads?(,|$)")
            for ranks in (1, 2, 3, 4):
                with self.subTest(args=extra, ranks=ranks):
                    out, contents = self.outputs(lambda *a: mpirun(ranks, *a), files, args)
                    head, rest = out.split("\n", 1)
                    self.assertEqual(rest, alone_rest)
                    self.assertEqual(contents, alone_files)
                    if ranks == 1:
                        self.assertEqual(head, alone_head)
                    else:
                        self.assertRegex(head, rf"^seed 11, \d+ trees per size, \d+ threads on {ranks} ranks(,|$)")
                    if extra[:2] == ["--trees", "3"]:
                        # A rank runs no more threads than it has trees: none where it has none.
                        threads = sum(min(2, 6 * len(range(rank, 3, ranks))) for rank in range(ranks))
                        self.assertRegex(head, rf"^seed 11, 3 trees per size, {threads} threads(,| on)")

    def test_a_seed_from_the_clock_is_the_whole_jobs(self):
        args = ["--sizes", "100,1000", "--trees", "40", "--threads", "1"]
        job = run(mpirun(3, *args))
        self.assertEqual(job.returncode, 0, job.stderr)
        seed = re.match(r"seed (\d+),", job.stdout).group(1)
        alone = run([PROGRAM, *args, "--seed", seed])
        self.assertEqual(job.stdout.split("\n", 1)[1], alone.stdout.split("\n", 1)[1])

    def test_a_bad_argument_gets_one_message_and_status_2(self):
        for args in (["--trees", "0"], ["--csv", os.path.join(self.dir, "no", "such", "folder.csv")],
                     ["--cost", "--sizes", "2000", "--trees", "1e9"]):
            with self.subTest(args=args):
                alone = run([PROGRAM, *args])
                job = run(mpirun(3, *args))
                self.assertEqual(job.returncode, 2)
                self.assertEqual(job.stdout, "")
                # The same line, but for the time rank 0 reckons the cost to
                # take on the job's threads, which are not those of one process.
                self.assertEqual([re.sub(r"take about .*? with \d+ threads? here", "take T", line)
                                  for line in tool_lines(job.stderr)],
                                 [re.sub(r"take about .*? with \d+ threads? here", "take T", line)
                                  for line in alone.stderr.splitlines()])
        self.assertEqual(os.listdir(self.dir), [])
        alone = run([PROGRAM, "--help"])
        job = run(mpirun(3, "--help"))
        self.assertEqual((job.returncode, job.stdout), (0, alone.stdout))

    def ranks_of(self, launcher):
        """The pid of each rank the launcher started, once all have started."""
        deadline = time.monotonic() + TIMEOUT  # a wait, not a bound: a loaded machine starts slowly
        while time.monotonic() < deadline:
            ranks = {}
            for pid in os.listdir("/proc"):
                try:
                    with open(f"/proc/{pid}/stat") as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        environ = f.read().split(b"\0")
                except (OSError, ValueError):
                    continue
                rank = [e for e in environ if e.startswith(b"OMPI_COMM_WORLD_RANK=")]
                if parent == launcher.pid and rank:
                    ranks[int(rank[0].split(b"=")[1])] = int(pid)
            if len(ranks) == 3:
                return ranks
            time.sleep(0.05)
        self.fail("the ranks did not start")

    def test_a_killed_rank_ends_the_job_and_leaves_no_file(self):
        """The launcher ends the other ranks with SIGTERM, and SIGKILL as
        soon as one of them has ended: rank 0 may have no time to clean."""
        out, plot = os.path.join(self.dir, "heights.csv"), os.path.join(self.dir, "heights.svg")
        with open(out, "w") as f:
            f.write("an earlier run\n")
        for rank, sig in ((2, signal.SIGKILL), (0, signal.SIGTERM), (0, signal.SIGKILL)):
            with self.subTest(rank=rank, signal=sig.name):
                launcher = subprocess.Popen(mpirun(3, "--sizes", "1e6", "--trees", "3000", "--threads", "1",
                                                   "--csv", out, "--plot", plot),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                ranks = self.ranks_of(launcher)
                wait_for_files_in(self.dir, ranks[0], 2)  # both files are being prepared
                os.kill(ranks[rank], sig)
                self.assertNotEqual(launcher.wait(timeout=TIMEOUT), 0)
                self.assertEqual(os.listdir(self.dir), ["heights.csv"])
                with open(out) as f:
                    self.assertEqual(f.read(), "an earlier run\n")

    def test_progress_of_the_whole_job_on_the_terminal_it_was_started_from(self):
        master, terminal = pty.openpty()

        def controlled_by_terminal():
            os.setsid()
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)

        seen = []
        reader = threading.Thread(target=lambda: seen.append(read_all(master)))
        reader.start()
        # The bar draws itself in place only on a terminal type that can.
        result = run(mpirun(3, "--sizes", "200000", "--trees", "60", "--threads", "1", "--seed", "3"),
                     preexec_fn=controlled_by_terminal, env=dict(os.environ, TERM="xterm"))
        os.close(terminal)
        reader.join()
        os.close(master)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(seen[0], r"\r\[[#.]{30}\] \d+/60 trees, ")
        self.assertIn("60/60 trees", seen[0])
        self.assertNotIn("trees, ", result.stderr)


if __name__ == "__main__":
    PROGRAM, MPIEXEC = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
