"""The session table's texts expanded for one program, as sessions/table's
Expansion does, each expanded byte knowing the literal it came from (a run
of bytes a literal), so that a difference in a program's output points at
the quoted string that holds it.
"""
import bisect

from table_source import TableError


def literals_reached(table, parts, seen=None):
    """The literals of `parts` and of every text they name, in any
    section, followed through: what may end up in their bytes."""
    seen = set() if seen is None else seen
    found = set()
    for p in parts:
        if p.kind == "bytes":
            found.add(p.literal)
        for inner in [p.body] + p.arguments:
            found |= literals_reached(table, inner, seen)
        if p.kind == "name" and p.value not in seen:
            seen.add(p.value)
            for section in table.sections.values():
                if p.value in section:
                    found |= literals_reached(table, section[p.value][1], seen)
    return found


class Expanded:
    """Bytes, and the runs of them that came from a literal: (where the run
    starts, the literal's index), in order."""

    def __init__(self, tracked=True):
        self.pieces, self.runs, self.size, self.tracked = [], [], 0, tracked
        self._text = None

    def add(self, value, literal=None):
        if literal is not None and value and self.tracked:
            self.runs.append((self.size, literal))
        self.pieces.append(value)
        self.size += len(value)

    def extend(self, other, times=1):
        once = other.text()
        for copy in range(times if other.runs else 0):
            start = self.size + copy * len(once)
            self.runs += [(start + at, literal) for at, literal in other.runs]
        self.pieces.append(once * times)
        self.size += len(once) * times

    def text(self):
        if self._text is None or len(self.pieces) != 1:
            self.pieces = ["".join(self.pieces)]
            self._text = self.pieces[0]
        return self._text

    def run_at(self, at):
        """The index in `runs` of the last run that starts at or before `at`."""
        return bisect.bisect_right(self.runs, (at, float("inf"))) - 1


class Expansion:
    """One program's texts expanded: its own definitions before the shared
    ones; `values` gives literals new bytes (by index). An output keeps
    where its bytes came from; an input is bytes alone."""

    def __init__(self, table, program, values=None):
        self.table, self.program, self.values, self.depth = table, program, values or {}, 0
        self.tracked = True

    def output(self, parts):
        self.tracked = True
        return self.of(parts)

    def input(self, parts):
        self.tracked = False
        return self.of(parts).text()

    def of(self, parts, bound=None):
        out = Expanded(self.tracked)
        self.append(parts, bound or {}, out)
        return out

    def definition(self, name):
        for section in (self.program, ""):
            found = self.table.sections.get(section, {}).get(name)
            if found:
                return found
        return None

    def append(self, parts, bound, out):
        for p in parts:
            if p.kind == "bytes":
                out.add(self.values.get(p.literal, p.value), p.literal)
            elif p.kind == "group":
                self.append(p.body, bound, out)
            elif p.kind == "repeat":
                out.extend(self.of(p.body, bound), p.last)
            elif p.kind == "count":
                for i in range(p.first, p.last + 1):
                    counted = dict(bound)
                    counted[p.value] = Expanded(self.tracked)
                    counted[p.value].add(str(i))
                    self.append(p.body, counted, out)
            else:
                self.append_name(p, bound, out)

    def append_name(self, p, bound, out):
        if p.value in bound and not p.arguments:
            out.extend(bound[p.value])
            return
        found = self.definition(p.value)
        where = f"{self.table.where}:{p.line}"
        if found is None:
            raise TableError(f"{where}: '{p.value}' is not defined for the {self.program} program")
        parameters, parts = found
        if len(parameters) != len(p.arguments):
            raise TableError(f"{where}: '{p.value}' takes {len(parameters)} arguments")
        self.depth += 1
        if self.depth > 64:
            raise TableError(f"{where}: '{p.value}' refers to itself")
        inner = {name: self.of(argument, bound) for name, argument in zip(parameters, p.arguments)}
        self.append(parts, inner, out)
        self.depth -= 1
