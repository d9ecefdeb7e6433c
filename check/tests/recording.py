#!/usr/bin/env python3
"""check/tools/record-sessions.py on copies of the session table: the table
as it is stays byte for byte; a text whose wording no longer matches our
programs is written back as they word it, the rest of the file untouched;
a difference that is no text's wording leaves the copy as it was.

  recording.py RECORD-SCRIPT FAST SLOW TABLE
"""
import os
import subprocess
import sys
import tempfile

# name: ([(text in the table, what the copy holds instead)], whether the
# recording puts the table back; otherwise it must fail and name this)
CASES = {
    "the table as it is": ([], True),
    # The menu's line is in every menu of a session of 5,000 unknown
    # letters; it comes back as a line of its own.
    "a program's own text reworded, a line of the menu gone": (
        [('dater = ">>The dater is stored in the list now.\\n"', 'dater = ">>The dater is kept in the list now.\\n"'),
         ('    "S. [SEARCH]  Search for a date \\n"\n    "H. [HEIGHT]', '    "H. [HEIGHT]')], True),
    "a session's own listing, which is not wording": (
        [('"12/31/1999\\n 3/7/2011\\n \\n"', '"12/31/1999\\n 3/7/2012\\n \\n"')], '"every tree command"'),
}


def check(name, case, script, fast, slow, table, folder):
    changes, restored = case
    planted = table
    for text, altered in changes:
        if text.encode() not in table:
            return f"{name}: the table no longer holds {text!r}"
        planted = planted.replace(text.encode(), altered.encode(), 1)
    copy = os.path.join(folder, "sessions.txt")
    with open(copy, "wb") as out:
        out.write(planted)
    done = subprocess.run([sys.executable, script, fast, slow, copy], capture_output=True, timeout=300)
    with open(copy, "rb") as back:
        after = back.read()
    said = (done.stdout + done.stderr).decode(errors="replace")
    if restored is True:
        if done.returncode != 0 or after != table:
            return f"{name}: status {done.returncode}, the table {'restored' if after == table else 'not restored'}\n{said}"
    elif done.returncode != 1 or after != planted or restored not in said:
        return f"{name}: status {done.returncode}, the copy {'untouched' if after == planted else 'rewritten'}\n{said}"
    return None


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    script, fast, slow, path = argv[1:]
    with open(path, "rb") as source:
        table = source.read()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name, case in CASES.items():
            failure = check(name, case, script, fast, slow, table, folder)
            print(f"{'FAILED' if failure else 'ok'}: {name}")
            if failure:
                failures.append(failure)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
