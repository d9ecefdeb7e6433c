#!/usr/bin/env python3
"""Every relative link and image in README.md and docs/*.md leads somewhere:
the file exists, and an #anchor into a Markdown file names one of its
headings. Pages move; a link that silently breaks sends a reader nowhere.

Usage: check_links.py PROJECT-ROOT

Prints each broken link as FILE:LINE: target and exits 1; otherwise prints
one summary line and exits 0. Absolute URLs and in-page anchors (#...) are
not checked, nor links inside code.
"""
import glob
import os
import re
import sys
from urllib.parse import unquote

# [text](target) or ![alt](target); the text may hold one level of brackets
# (alt text such as "E[H_n]"), the target may be <in angle brackets> and be
# followed by a "title".
INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^\s()]+)(?:\s+\"[^\"]*\")?\s*\)")
DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
CODE_SPAN = re.compile(r"(`+).+?\1")
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}#{1,6}\s+(.*?)(?:\s+#+)?\s*$")
EXTERNAL = re.compile(r"^(https?|mailto):", re.IGNORECASE)


def prose_lines(text):
    """(line number, line) for every line outside fenced and indented code."""
    fence = None
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.splitlines(), 1):
        opening = FENCE.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            continue
        if opening:
            fence = opening.group(1)
            continue
        blank = not line.strip()
        indented = line.startswith(("    ", "\t"))
        # Indented code starts after a blank line and runs until a line
        # that is neither blank nor indented.
        in_indented = not blank and indented and (previous_blank or in_indented) or blank and in_indented
        previous_blank = blank
        if not in_indented:
            yield number, line


def slug(heading):
    """GitHub's anchor for a heading: the text shown, lower case, spaces to
    hyphens, punctuation but hyphens and underscores removed."""
    text = re.sub(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"<[^>]+>", "", text).lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    """The anchors of a Markdown file's headings, repeats numbered as GitHub does."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    found = set()
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if match:
            base = slug(match.group(1))
            name, count = base, 0
            while name in found:
                count += 1
                name = f"{base}-{count}"
            found.add(name)
    return found


def links(text):
    """(line number, target) of every link, image and reference definition."""
    for number, line in prose_lines(text):
        prose = CODE_SPAN.sub("", line)
        definition = DEFINITION.match(prose)
        targets = [definition.group(1)] if definition else []
        targets += [match.group(1) for match in INLINE.finditer(prose)]
        for target in targets:
            yield number, target[1:-1] if target.startswith("<") else target


def broken(root, page, target, cache):
    if EXTERNAL.match(target) or target.startswith("#"):
        return False
    path, _, anchor = target.partition("#")
    resolved = os.path.normpath(os.path.join(os.path.dirname(page), unquote(path)))
    if not os.path.exists(resolved):
        return True
    if anchor and resolved.endswith(".md") and os.path.isfile(resolved):
        if resolved not in cache:
            cache[resolved] = anchors(resolved)
        return unquote(anchor).lower() not in cache[resolved]
    return False


def main(root):
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    cache = {}
    checked = 0
    failures = []
    for page in pages:
        with open(page, encoding="utf-8") as file:
            text = file.read()
        for number, target in links(text):
            checked += 1
            if broken(root, page, target, cache):
                failures.append(f"{os.path.relpath(page, root)}:{number}: {target}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"{checked} links in {len(pages)} pages, none broken")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    sys.exit(main(sys.argv[1]))
