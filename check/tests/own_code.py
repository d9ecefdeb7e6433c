#!/usr/bin/env python3
"""bst-check judges our programs and others by its own code alone: no target
it is made of links the programs' libraries, it holds no symbol of theirs,
defined or wanted, and no source of check/ outside its tests includes
their headers. A fault in our programs is then never mirrored in a verdict.

Usage: own_code.py NM CHECK-SOURCE-DIR LINKS BST-CHECK LIBRARY...

LINKS is every link below bst-check as USER>USED, separated by commas, as
the build has them. Prints what it found and exits 1 when one of them uses
a program's library, bst-check shares a symbol with one, or a source
includes one of their folders; 0 otherwise.
"""
import os
import re
import shutil
import subprocess
import sys

# The programs' folders, which bst-check's sources may not include, and
# their libraries' names, which no target of bst-check may link.
PROGRAM_FOLDERS = ("console", "tree", "dates")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](' + "|".join(PROGRAM_FOLDERS) + r')/')
# nm's types of a symbol a library defines for others to use: code, data,
# read-only data, zeroed data, small data. Weak and unique symbols (inline
# functions, templates, inline variables) may be made by anyone who
# includes a standard header, so they say nothing of where code came from.
STRONG = set("TDRBGS")


def listing(nm, path, *options):
    """(name, type) of each symbol nm lists in the POSIX format."""
    result = subprocess.run([nm, "-P", *options, path], capture_output=True, text=True, check=True)
    for line in result.stdout.splitlines():
        fields = line.split()
        # An archive names each member in a line of its own, ending in ':'.
        if len(fields) >= 2 and not fields[0].endswith(":"):
            yield fields[0], fields[1]


def exported(nm, library):
    return {name for name, kind in listing(nm, library, "--defined-only", "-g") if kind in STRONG}


def demangled(names):
    filt = shutil.which("c++filt")
    if not filt:
        return names
    return subprocess.run([filt], input="\n".join(names), capture_output=True, text=True).stdout.split("\n")


def shared_symbols(nm, tool, libraries):
    """What of each library the tool holds; a failure message when a listing is empty."""
    held = {name for name, _ in listing(nm, tool)}
    if not held:
        return None, f"{tool}: no symbols to compare (stripped?)"
    found = []
    for library in libraries:
        ours = exported(nm, library)
        if not ours:
            return None, f"{library}: no symbols to compare"
        found += [(os.path.basename(library), name) for name in sorted(ours & held)]
    return found, None


def including_sources(source_dir):
    """(path, line number, line) of each include of a program's folder in check/, its tests apart."""
    for root, folders, files in os.walk(source_dir):
        folders[:] = sorted(f for f in folders if os.path.join(root, f) != os.path.join(source_dir, "tests"))
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    if INCLUDE.match(line):
                        yield os.path.relpath(path, source_dir), number, line.strip()


def program_links(links):
    """The links, USER>USED, by which a target of bst-check's uses a program's library."""
    pairs = [link.partition(">") for link in links.split(",")]
    return [user + ">" + used for user, _, used in pairs if used in PROGRAM_FOLDERS and user not in PROGRAM_FOLDERS]


def main(argv):
    if len(argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    nm, source_dir, links, tool, libraries = argv[1], argv[2], argv[3], argv[4], argv[5:]
    found, unreadable = shared_symbols(nm, tool, libraries)
    if unreadable:
        print(unreadable)
        return 1
    includes = list(including_sources(source_dir))
    linked = program_links(links)
    for link in linked:
        user, _, used = link.partition(">")
        print(f"{user} links {used}, which {os.path.basename(tool)} is then made of")
    for (library, _), shown in zip(found, demangled([name for _, name in found])):
        print(f"{os.path.basename(tool)} holds {shown}, from {library}")
    for path, number, line in includes:
        print(f"check/{path}:{number}: {line}")
    if found or includes or linked:
        return 1
    print(f"{len(links.split(','))} links below {os.path.basename(tool)}, none to a program's library; "
          f"{os.path.basename(tool)} holds nothing of {', '.join(os.path.basename(l) for l in libraries)}; "
          f"check/ includes none of {', '.join(f + '/' for f in PROGRAM_FOLDERS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
