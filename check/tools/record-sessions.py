#!/usr/bin/env python3
"""Records the session table's texts from our programs, as golden-file
tools do: a change of wording is made once, in console/Texts.cpp, and
reviewed as the diff this leaves in check/sessions.txt.

Usage: record-sessions.py FAST SLOW TABLE

Runs every session of TABLE through both programs. Where a program writes
other bytes than the table expects, it looks for the texts whose new
wording explains them in every session of both programs, writes that
wording into TABLE in place and names each text it changed; the rest of
the file stays byte for byte. Only the quoted strings of the texts
(`NAME = ...`) are rewritten: what a session types, its own listings and
figures, and the form of the table are never touched, so a difference
that no text's wording explains (new behaviour, a text that the two
programs now word differently where the table shares it) is reported and
TABLE is left as it was.

Exit status: 0 when TABLE agrees with both programs (rewritten or as it
was), 1 when a difference is not explained or a session does not end with
status 1 (TABLE unchanged), 2 for a bad argument or a table that cannot be
read.
"""
import concurrent.futures
import os
import subprocess
import sys

# Its readers of the table sit beside it; nothing is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table_expansion  # noqa: E402
import table_source  # noqa: E402

PROGRAMS = ("fast", "slow")
SECONDS = 120          # a session's run, at most
MOST_STEPS = 500       # texts rewritten, at most, before giving up
SLACK = 64             # how far before a difference a changed text may end
GROWTH = 4096          # how much longer a text may grow in one step
WINDOWS = (256, 32, 8)  # bytes after a text that must follow its new wording


def run(path, typed):
    """What the program writes for `typed`, and its exit status."""
    done = subprocess.run([path], input=typed.encode("latin-1"), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=SECONDS)
    return done.stdout.decode("latin-1"), done.returncode


def first_difference(expected, actual):
    """Where two texts first differ; None when they are the same."""
    if expected == actual:
        return None
    low, high = 0, min(len(expected), len(actual))
    if expected[:high] == actual[:high]:
        return high
    while high - low > 1:  # the first `low` bytes agree, the first `high` do not
        middle = (low + high) // 2
        low, high = (middle, high) if expected[low:middle] == actual[low:middle] else (low, middle)
    return low


def later(new, old, strictly):
    """Whether a difference at `new` (None: none) is later than one at `old`."""
    if new is None:
        return old is not None or not strictly
    return old is not None and (new > old or (new == old and not strictly))


class Recording:
    """The table's texts fitted to what the programs wrote, one text at a time."""

    def __init__(self, table, actual):
        self.table, self.actual, self.values = table, actual, {}
        self.keys = list(actual)
        # What is typed, and what a robustness case keeps, are not the
        # programs' wording.
        typed = set()
        for s in table.sessions:
            typed |= table_expansion.literals_reached(table, (s.input or []) + (s.output or [] if s.robust else []))
        self.editable = {i for i, literal in enumerate(table.literals)
                         if literal.definition is not None and i not in typed}
        self.outputs, self.differences, self.used = {}, {}, {}
        for key in self.keys:
            out = self.expanded(key, self.values)
            self.take(key, out, first_difference(out.text(), actual[key]))

    def expanded(self, key, values):
        program, index = key
        return table_expansion.Expansion(self.table, program, values).output(self.table.sessions[index].output)

    def value(self, literal):
        return self.values.get(literal, self.table.literals[literal].value)

    def fit(self):
        """None when every session agrees; else the key of the first that
        cannot be made to, and a rewording that would explain it there but
        breaks another session (literal, value, that session), if any."""
        for _ in range(MOST_STEPS):
            pending = [key for key in self.keys if self.differences[key] is not None]
            if not pending:
                return None
            done, breaking = self.step(pending[0])
            if not done:
                return pending[0], breaking
        return pending[0], None

    def step(self, key):
        out, at = self.outputs[key], self.differences[key]
        breaking = None
        for run_index in self.candidates(out, at):
            literal = out.runs[run_index][1]
            for value in self.proposals(key, run_index):
                broken = self.tried(literal, value, key)
                if broken is None:
                    return True, None
                if broken != key and breaking is None:
                    breaking = (literal, value, broken)
        return False, breaking

    def candidates(self, out, at):
        """The runs that may hold the difference at `at`: the one there, then
        those ending shortly before it, nearest first."""
        found = []
        for i in range(out.run_at(at), -1, -1):
            start, literal = out.runs[i]
            if start + len(self.value(literal)) < at - SLACK:
                break
            if literal in self.editable:
                found.append(i)
        return found

    def proposals(self, key, run_index):
        """New wordings of a run's text that the program's bytes allow: what
        it wrote from the run's start to where the bytes after the run
        come back."""
        out, actual, at = self.outputs[key], self.actual[key], self.differences[key]
        expected = out.text()
        start, literal = out.runs[run_index]
        value = self.value(literal)
        end = start + len(value)
        if end >= len(expected):
            yield actual[start:]
            return
        again = next((s for s, l in out.runs[run_index + 1:] if l == literal), len(expected))
        seen = {value}
        for width in WINDOWS:
            after = expected[end:min(end + width, again)]
            if not after:
                return
            found = actual.find(after, at if at <= end else start)
            for _ in range(4):
                if found == -1 or found > end + GROWTH:
                    break
                if actual[start:found] not in seen:
                    seen.add(actual[start:found])
                    yield actual[start:found]
                found = actual.find(after, found + 1)

    def tried(self, literal, value, key):
        """Takes `value` for the literal if it moves this session's first
        difference on and no session's back; else the session it fails."""
        values = {**self.values, literal: value}
        using = [key] + [k for k in self.keys if k != key and literal in self.used[k]]
        found = {}
        for k in using:
            out = self.expanded(k, values)
            difference = first_difference(out.text(), self.actual[k])
            if not later(difference, self.differences[k], strictly=k == key):
                return k
            found[k] = (out, difference)
        self.values = values
        for k, (out, difference) in found.items():
            self.take(k, out, difference)
        return None

    def take(self, key, out, difference):
        self.outputs[key], self.differences[key] = out, difference
        self.used[key] = {literal for _, literal in out.runs}


def outputs_of(paths, table):
    """Each session's output by (program, index), and the sessions that did
    not end with status 1."""
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for program in PROGRAMS:
            for index, s in enumerate(table.sessions):
                if not s.robust:
                    typed = table_expansion.Expansion(table, program).input(s.input)
                    jobs[(program, index)] = pool.submit(run, paths[program], typed)
    actual, wrong = {}, []
    for key, job in jobs.items():
        actual[key], status = job.result()
        if status != 1:
            wrong.append(f'the {key[0]} program ended "{table.sessions[key[1]].name}" with status {status}, '
                         f"where every session ends with 1")
    return actual, wrong


def shown_difference(expected, actual, at):
    """The line of each text where they first differ."""
    line = expected.count("\n", 0, at) + 1
    start = expected.rfind("\n", 0, at) + 1
    return line, [text[start:text.find("\n", at) if "\n" in text[at:] else len(text)] for text in (expected, actual)]


def report_unexplained(recording, key, breaking):
    program, index = key
    sessions = recording.table.sessions
    expected, actual = recording.outputs[key].text(), recording.actual[key]
    line, (ours, theirs) = shown_difference(expected, actual, recording.differences[key])
    print(f'record-sessions: the {program} program\'s session "{sessions[index].name}" '
          f"departs from the table at line {line} of its output, and no text's new wording explains it:\n"
          f"  table:   {ours!r}\n  program: {theirs!r}", file=sys.stderr)
    if breaking:
        literal, value, (other, other_index) = breaking
        section, name = recording.table.literals[literal].definition
        print(f"  [{section or 'both'}] {name} as {table_source.quote(value)} would explain it there, but not the "
              f'{other} program\'s "{sessions[other_index].name}"'
              + (": if the programs now word it apart, give each its own text" if not section else ""),
              file=sys.stderr)


def changes(table, values):
    """A line a text rewritten: where, which, before and after."""
    for literal, value in sorted(values.items(), key=lambda item: table.literals[item[0]].start):
        old = table.literals[literal]
        section, name = old.definition
        yield (f"{table.where}:{old.line}: [{section or 'both'}] {name}: "
               f"{table_source.quote(old.value)} -> {table_source.quote(value)}")


def record(paths, path):
    with open(path, "rb") as source:
        text = source.read().decode("latin-1")
    table = table_source.Table(text, path)
    actual, wrong = outputs_of(paths, table)
    for line in wrong:
        print(f"record-sessions: {line}", file=sys.stderr)
    recording = Recording(table, actual)
    unexplained = recording.fit()
    if unexplained:
        report_unexplained(recording, *unexplained)
    if wrong or unexplained:
        print(f"record-sessions: {path} left as it was", file=sys.stderr)
        return 1
    rewritten = table.rewritten(recording.values)
    # Read back as written: every session must then agree as it stands.
    again = table_source.Table(rewritten, path)
    for key, output in actual.items():
        if table_expansion.Expansion(again, key[0]).output(again.sessions[key[1]].output).text() != output:
            raise RuntimeError(f"the rewritten table does not read back: session {key}")
    for line in changes(table, recording.values):
        print(line)
    if rewritten != text:
        with open(path, "wb") as out:
            out.write(rewritten.encode("latin-1"))
    print(f"{path}: {len(recording.values)} texts rewritten; {len(actual)} sessions agree with both programs")
    return 0


def main(argv):
    if len(argv) != 4:
        print("usage: record-sessions.py FAST SLOW TABLE", file=sys.stderr)
        return 2
    paths = dict(zip(PROGRAMS, argv[1:3]))
    try:
        return record(paths, argv[3])
    except (OSError, table_source.TableError, subprocess.SubprocessError) as e:
        print(f"record-sessions: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
