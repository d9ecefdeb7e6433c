/*
 * Lays results out as aligned text. The table can be written result by result through TableWriter,
 * or in one go by writeTable, which drives the same class: heading first, then rows for each
 * result, then the notes and the count. Column widths are settled before the first row, and
 * differences already shown are remembered between calls.
 */
#include "check/report/TextReport.h"

#include "check/report/Printable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace check {
namespace {

// Starts from the heading's own width, so the column fits even when there are no checks. Widths
// are counted in bytes.
std::size_t widestBehaviour(const std::vector<const Check*>& checks) {
    std::size_t width = std::string_view("behaviour").size();
    for (const Check* c : checks) {
        for (const std::string& b : c->behaviours) {
            width = std::max(width, b.size());
        }
    }
    return width;
}

// The group and program columns.
void opening(std::ostream& out, std::string_view group, std::string_view program) {
    // Pads to columns of 8 and 9 but leaves at least one space after a longer name: "fixed" gets 3
    // spaces, a group of 7 or more letters gets 1.
    out << group << std::string(8 - std::min<std::size_t>(group.size(), 7), ' ') << program
        << std::string(9 - std::min<std::size_t>(program.size(), 8), ' ');
}

void row(std::ostream& out, std::string_view group, std::string_view program, std::string_view behaviour,
         std::size_t width) {
    opening(out, group, program);
    // The subtraction is unsigned, so the width must come from checks that include this behaviour;
    // one more than two bytes wider would wrap round.
    out << behaviour << std::string(width + 2 - behaviour.size(), ' ');
}

void indented(std::ostream& out, const std::string& detail) {
    std::size_t from = 0;
    while (from < detail.size()) {
        // Without a further line break find gives npos, which min turns into the end of the text.
        // A final line break adds no blank line, and empty text writes nothing.
        const std::size_t end = std::min(detail.find('\n', from), detail.size());
        out << "    " << std::string_view(detail).substr(from, end - from) << '\n';
        from = end + 1;
    }
}

// The handlings seen where a choice is left open, each once with how many
// behaviours showed it.
void writeNotes(std::ostream& out, const std::vector<Result>& results) {
    std::map<std::string, std::map<std::string, int>> seen;  // program and choice, then handling
    for (const Result& r : results) {
        for (const Judgement& o : r.judgements) {
            for (const auto& [choice, handling] : o.notes) {
                // Escaped before it becomes the key, so handlings that print alike are counted
                // together.
                ++seen[std::string(nameOf(r.check->role)) + "  " + choice][printable(handling, false)];
            }
        }
    }
    if (seen.empty()) {
        return;
    }
    out << "\nLeft open, as seen (in how many behaviours):\n";
    for (const auto& [choice, handlings] : seen) {
        for (const auto& [handling, count] : handlings) {
            out << "  " << choice << ": " << handling << " (" << count << ")\n";
        }
    }
}

}  // namespace

// The width is fixed here because rows arrive one result at a time and earlier ones cannot be
// realigned.
TableWriter::TableWriter(std::ostream& out, const std::vector<const Check*>& checks)
    : out_(out), width_(widestBehaviour(checks)) {
    row(out_, "group", "program", "behaviour", width_);
    out_ << "verdict     evidence\n";
}

void TableWriter::rows(const Result& r) {
    for (std::size_t i = 0; i < r.judgements.size(); ++i) {
        const Judgement& o = r.judgements[i];
        const std::string& behaviour = r.check->behaviours[i];
        row(out_, nameOf(r.check->group), nameOf(r.check->role), behaviour, width_);
        const Verdict v = verdictOf(o);
        // Indexed by the verdict's numeric value, so the words must stand in the order of the
        // enumerators. Each is padded to 12 characters, as "verdict" is in the heading.
        const char* const words[] = {"holds       ", "FAILS       ", "not judged  ", "UNRESOLVED  "};
        // Line breaks are escaped here too, which keeps the evidence on its row.
        out_ << words[static_cast<int>(v)] << printable(o.evidence, false) << '\n';
        if (v != Verdict::Fails || o.detail.empty()) {
            continue;
        }
        // Inserts only when this exact detail is new; otherwise the entry still names the
        // behaviour that showed it first, perhaps in an earlier call.
        const auto [shown, first] = shownUnder_.try_emplace(o.detail, behaviour);
        if (first) {
            indented(out_, printable(o.detail));
        } else {
            out_ << "    the same difference as under \"" << shown->second << "\"\n";
        }
        // What was typed is written under every failure that has a detail, even when the
        // difference itself is only referred to.
        indented(out_, printable(o.typed));
    }
    // Lets a reader see each check's rows as soon as they are written.
    out_.flush();
}

// Takes all the results again, since rows keeps no counts or notes.
void TableWriter::end(const std::vector<Result>& results, double seconds) {
    writeNotes(out_, results);
    out_ << '\n' << countLine(results, seconds) << '\n';
}

std::string countLine(const std::vector<Result>& results, double seconds) {
    // Indexed by verdict like the words in rows; the names given below rely on the same order.
    int counts[4] = {0, 0, 0, 0};
    for (const Result& r : results) {
        for (const Judgement& o : r.judgements) {
            ++counts[static_cast<int>(verdictOf(o))];
        }
    }
    const int holds = counts[0], fails = counts[1], unjudged = counts[2], unresolved = counts[3];
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    return std::to_string(holds + fails + unjudged + unresolved) + " behaviours checked in " + time + ": " +
           std::to_string(holds) + " hold, " + std::to_string(fails) + (fails == 1 ? " fails" : " fail") +
           (unjudged > 0 ? ", " + std::to_string(unjudged) + " not judged" : "") +
           (unresolved > 0 ? ", " + std::to_string(unresolved) + " unresolved" : "");
}

// Goes through the results twice: the heading needs the widest behaviour of all the checks before
// any row is written.
void writeTable(std::ostream& out, const std::vector<Result>& results, double seconds) {
    std::vector<const Check*> checks;
    for (const Result& r : results) {
        checks.push_back(r.check);
    }
    TableWriter table(out, checks);
    for (const Result& r : results) {
        table.rows(r);
    }
    table.end(results, seconds);
}

void writeList(std::ostream& out, const std::vector<Check>& checks) {
    opening(out, "group", "program");
    out << "behaviour\n";
    for (const Check& c : checks) {
        for (const std::string& b : c.behaviours) {
            opening(out, nameOf(c.group), nameOf(c.role));
            // The last column, so it needs no padding and no width.
            out << b << '\n';
        }
    }
}

}  // namespace check
