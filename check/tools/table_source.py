"""The session table (check/sessions.txt, whose first lines describe its
form) read as written, each quoted string a literal with its place in the
file, and written again with some literals given new bytes, the rest of
the file byte for byte. What the recording needs to put a program's new
wording back where it belongs (table_expansion.py expands it); the C++
reader (sessions/table) stays the one bst-check and the tests use, and the
recording holds this one to the programs byte for byte.

Text is handled as Latin-1 strings, one character a byte.
"""
import re


class TableError(Exception):
    pass


class Literal:
    """A quoted string: its bytes, where it stands in the file (the quotes
    included), and the definition it is part of, if any."""

    def __init__(self, value, start, end, line):
        self.value, self.start, self.end, self.line = value, start, end, line
        self.definition = None  # (section, name)


class Token:
    def __init__(self, kind, value, line, opens, literal=None):
        self.kind, self.value, self.line, self.opens, self.literal = kind, value, line, opens, literal


ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"'}
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NUMBER = re.compile(r"[0-9]+")
SYMBOL = re.compile(r"\.\.|[=(),*\[\]]")


class Lexer:
    """Splits the table into tokens; a statement begins at a line's first column."""

    def __init__(self, text, where):
        self.text, self.where = text, where
        self.at, self.line, self.line_start = 0, 1, 0

    def tokens(self):
        """Every token of the table, then one of kind "end"."""
        out = []
        while self.skip_blanks():
            out.append(self.token())
        out.append(Token("end", "", self.line, True))
        return out

    def skip_blanks(self):
        """Skips blanks, line breaks and comments; False at the end."""
        text = self.text
        while self.at < len(text):
            c = text[self.at]
            if c == "\n":
                self.line, self.at = self.line + 1, self.at + 1
                self.line_start = self.at
            elif c in " \t\r":
                self.at += 1
            elif c == "#":
                end = text.find("\n", self.at)
                self.at = end if end != -1 else len(text)
            else:
                return True
        return False

    def token(self):
        text, at, line = self.text, self.at, self.line
        opens = at == self.line_start
        if text[at] == '"':
            value, self.at = quoted(text, at, self.where, line)
            return Token("bytes", value, line, opens, Literal(value, at, self.at, line))
        for kind, pattern in (("word", WORD), ("number", NUMBER), ("symbol", SYMBOL)):
            found = pattern.match(text, at)
            if found:
                self.at = found.end()
                return Token(kind, found.group(), line, opens)
        raise TableError(f"{self.where}:{line}: unexpected character {text[at]!r}")


def quoted(text, at, where, line):
    """The bytes of the string quoted at `at`, and where it ends."""
    value, at = [], at + 1
    while at < len(text) and text[at] != '"':
        c = text[at]
        if c == "\n":
            raise TableError(f"{where}:{line}: a line break inside quotes")
        if c == "\\":
            at += 1
            e = text[at] if at < len(text) else ""
            if e == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[at + 1:at + 3]):
                value.append(chr(int(text[at + 1:at + 3], 16)))
                at += 2
            elif e in ESCAPES:
                value.append(ESCAPES[e])
            else:
                raise TableError(f"{where}:{line}: unknown escape \\{e}")
        else:
            value.append(c)
        at += 1
    if at == len(text):
        raise TableError(f"{where}:{line}: quotes not closed")
    return "".join(value), at + 1


def quote(value):
    """A string as the table writes it, to be read back as `value`."""
    named = {"\n": "\\n", "\t": "\\t", "\r": "\\r", "\0": "\\0", "\\": "\\\\", '"': '\\"'}
    return '"' + "".join(named.get(c) or (c if " " <= c <= "~" else f"\\x{ord(c):02x}") for c in value) + '"'


class Part:
    """One part of a text, as sessions/table/Syntax.h has it."""

    def __init__(self, kind, line, value="", literal=None, arguments=(), body=(), first=0, last=0):
        self.kind, self.line, self.value, self.literal = kind, line, value, literal
        self.arguments, self.body, self.first, self.last = list(arguments), list(body), first, last


class Session:
    def __init__(self, name, line, robust):
        self.name, self.line, self.robust = name, line, robust
        self.input, self.output = None, None


class Table:
    """The table as written: the definitions of each section ("" for the
    shared texts), the sessions and robustness cases, every literal."""

    def __init__(self, text, where):
        self.text, self.where = text, where
        self.sections = {"": {}}
        self.sessions = []
        self.literals = []
        Parser(self, Lexer(text, where).tokens()).statements()

    def rewritten(self, values):
        """The file's text with each literal in `values` (by its index)
        written anew; the rest stays byte for byte."""
        out, at = [], 0
        for index in sorted(values, key=lambda i: self.literals[i].start):
            literal = self.literals[index]
            out += [self.text[at:literal.start], self.written(literal, values[index])]
            at = literal.end
        return "".join(out) + self.text[at:]

    def written(self, literal, value):
        """A literal's new bytes quoted. Where it stands alone on an indented
        line of a text written a line of output to a quoted string, each
        line it now holds gets a string and a line of its own."""
        line_start = self.text.rfind("\n", 0, literal.start) + 1
        indent = self.text[line_start:literal.start]
        line_end = self.text.find("\n", literal.end)
        alone = not self.text[literal.end:line_end if line_end != -1 else len(self.text)].split("#")[0].strip()
        if not indent or indent.strip() or not alone or "\n" in literal.value[:-1]:
            return quote(value)
        lines = re.findall(r"[^\n]*\n|[^\n]+", value)
        return ("\n" + indent).join(quote(line) for line in lines) if lines else quote(value)


class Parser:
    def __init__(self, table, toks):
        self.table, self.toks, self.at, self.section = table, toks, 0, ""

    def fail(self, line, what):
        raise TableError(f"{self.table.where}:{line}: {what}")

    def peek(self):
        return self.toks[self.at]

    def take(self):
        t = self.toks[self.at]
        self.at = min(self.at + 1, len(self.toks) - 1)
        if t.literal is not None:
            self.table.literals.append(t.literal)
        return t

    def at_end(self):
        return self.peek().opens

    def next_is(self, symbol):
        return not self.at_end() and self.peek().kind == "symbol" and self.peek().value == symbol

    def skipped(self, symbol):
        if self.next_is(symbol):
            self.take()
            return True
        return False

    def expect(self, kind, what):
        if self.at_end() or self.peek().kind != kind:
            self.fail(self.peek().line, f"{what} was expected")
        return self.take()

    def expect_symbol(self, symbol):
        if not self.skipped(symbol):
            self.fail(self.peek().line, f"'{symbol}' was expected")

    def statements(self):
        while self.peek().kind != "end":
            first = self.take()
            self.statement(first)
            if not self.at_end():
                self.fail(self.peek().line, "the statement goes on unexpectedly")
        for s in self.table.sessions:
            if s.input is None or (s.output is None and not s.robust):
                self.fail(s.line, f'the session "{s.name}" needs an input and an output')

    def statement(self, first):
        word = first.value if first.kind == "word" else None
        if first.value == "[" and first.kind == "symbol":
            self.section = self.expect("word", "a program's name").value
            self.expect_symbol("]")
            self.section = "" if self.section == "both" else self.section
            self.table.sections.setdefault(self.section, {})
        elif word in ("session", "robust"):
            name = self.expect("bytes", "the session's name in quotes").value
            self.table.sessions.append(Session(name, first.line, word == "robust"))
        elif word in ("input", "output", "kept"):
            if not self.table.sessions:
                self.fail(first.line, f"{word} before any session")
            setattr(self.table.sessions[-1], "input" if word == "input" else "output", self.text())
        elif word == "open":
            while True:
                self.expect("bytes", "a choice left open, in quotes")
                if not self.skipped(","):
                    break
        elif word:
            self.definition(first)
        else:
            self.fail(first.line, "a definition, a section or a session was expected")

    def definition(self, name):
        parameters = []
        if self.skipped("("):
            parameters.append(self.expect("word", "a parameter's name").value)
            while self.skipped(","):
                parameters.append(self.expect("word", "a parameter's name").value)
            self.expect_symbol(")")
        self.expect_symbol("=")
        first_literal = len(self.table.literals)
        parts = self.text()
        for literal in self.table.literals[first_literal:]:
            literal.definition = (self.section, name.value)
        section = self.table.sections[self.section]
        if name.value in section:
            self.fail(name.line, f"'{name.value}' is defined twice")
        section[name.value] = (parameters, parts)

    def text(self):
        parts = []
        while not self.at_end() and not self.next_is(")") and not self.next_is(","):
            parts.append(self.part())
        return parts

    def part(self):
        t = self.take()
        if t.kind == "bytes":
            return Part("bytes", t.line, t.value, literal=len(self.table.literals) - 1)
        if t.kind == "number":
            self.expect_symbol("*")
            return Part("repeat", t.line, last=int(t.value), body=[self.part()])
        if t.kind == "symbol" and t.value == "(":
            return Part("group", t.line, body=self.enclosed())
        if t.kind == "word" and t.value == "for":
            return self.counted(t)
        if t.kind == "word" and t.value == "ours":
            # ours("CHOICE", TEXT): ours is TEXT.
            self.expect_symbol("(")
            self.expect("bytes", "the choice's name in quotes")
            self.expect_symbol(",")
            return Part("group", t.line, body=self.enclosed())
        if t.kind == "word" and t.value == "open":
            return Part("group", t.line)  # every byte is recorded, the open ones too
        if t.kind == "word":
            return Part("name", t.line, t.value, arguments=self.arguments())
        self.fail(t.line, f"'{t.value}' cannot start a part of a text")

    def enclosed(self):
        """TEXT), after its '('."""
        body = self.text()
        self.expect_symbol(")")
        return body

    def counted(self, t):
        """for NAME in FROM..TO (TEXT)"""
        variable = self.expect("word", "the counter's name").value
        if self.expect("word", "'in'").value != "in":
            self.fail(t.line, "'in' was expected")
        first = int(self.expect("number", "the first count").value)
        self.expect_symbol("..")
        last = int(self.expect("number", "the last count").value)
        self.expect_symbol("(")
        return Part("count", t.line, variable, body=self.enclosed(), first=first, last=last)

    def arguments(self):
        """A named text's arguments, if any: (TEXT, TEXT)."""
        if not self.skipped("("):
            return []
        found = [self.text()]
        while self.skipped(","):
            found.append(self.text())
        self.expect_symbol(")")
        return found
