/*
 * Parses the table once into a Syntax, then expands it afresh for the program asked for on each
 * call; no expanded text is kept. load() goes through read(), and the three queries each make an
 * Expansion over the stored syntax, which they only read.
 */
#include "sessions/table/SessionTable.h"

#include <fstream>
#include <istream>
#include <iterator>

#include "sessions/table/Expansion.h"
#include "sessions/table/Parser.h"

namespace sessions {

SessionTable SessionTable::read(std::istream& in, const std::string& where) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return SessionTable(parseTable(text, where));
}

SessionTable SessionTable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw TableError("cannot read the session table " + path);
    }
    return read(in, path);
}

std::string SessionTable::text(std::string_view program, std::string_view name) const {
    Expansion expand(syntax_, program);
    const Definition* d = expand.definition(name);
    if (d == nullptr || !d->parameters.empty()) {
        throw TableError(syntax_.where + ": no text '" + std::string(name) + "' without parameters for the " +
                         std::string(program) + " program");
    }
    // Wrapped as a Name part, the text expands the way a reference in the table does. It carries
    // no arguments, hence the check for parameters above.
    Part p;
    p.kind = Part::Kind::Name;
    p.value = std::string(name);
    return expand.of({p});
}

std::vector<TableSession> SessionTable::sessions(std::string_view program) const {
    std::vector<TableSession> out;
    Expansion expand(syntax_, program);
    for (const WrittenSession& s : syntax_.sessions) {
        if (s.robust) {
            continue;
        }
        Expansion::Marks marks;
        // Braces evaluate their items from left to right, so expanding the output fills marks
        // before marks.free is moved out. The 0 is replaced once required is known below.
        TableSession t{s.name, expand.of(s.input), expand.of(s.output, {}, &marks), s.open, 0, std::move(marks.free)};
        if (marks.open && s.open.empty()) {
            throw TableError(syntax_.where + ":" + std::to_string(s.line) + ": the session \"" + s.name +
                             "\" marks where its bytes are left open, but names no choice left open");
        }
        t.required = marks.open.value_or(t.output.size());
        // With the mark at 25 of 40 bytes, required is 25: a span at 10 stays, one at 25 or later
        // goes. Without a mark, required is 40.
        std::erase_if(t.free, [&](const TableSession::Free& f) { return f.offset >= t.required; });
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<RobustCase> SessionTable::robustCases(std::string_view program) const {
    std::vector<RobustCase> out;
    Expansion expand(syntax_, program);
    for (const WrittenSession& s : syntax_.sessions) {
        if (s.robust) {
            out.push_back({s.name, expand.of(s.input), expand.of(s.output)});
        }
    }
    return out;
}

}  // namespace sessions
