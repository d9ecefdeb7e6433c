/*
 * Lays out check results, or the checks alone, as aligned text columns. writeTable first goes over
 * all the results, to find the widest behaviour and to group failures by their difference, and
 * only then prints the rows, because a row's padding and its detail both depend on what comes
 * later. The notes and the tally follow the rows. writeList shares the first two columns but needs
 * no width, as the behaviour ends its line.
 */
#include "check/report/TextReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace check {
namespace {

std::size_t widestBehaviour(const std::vector<const Check*>& checks) {
    // Starting from the heading's own width keeps the header row aligned when every behaviour is
    // shorter.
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
    // Pads the group to 8 columns and the program to 9: "fixed" gets 3 spaces. Capping the size
    // keeps the subtraction from wrapping and leaves at least one space after a longer name.
    out << group << std::string(8 - std::min<std::size_t>(group.size(), 7), ' ') << program
        << std::string(9 - std::min<std::size_t>(program.size(), 8), ' ');
}

// `width` must be no less than the behaviour's size, or the unsigned padding count could wrap;
// writeTable takes it from widestBehaviour over the same checks.
void row(std::ostream& out, std::string_view group, std::string_view program, std::string_view behaviour,
         std::size_t width) {
    opening(out, group, program);
    out << behaviour << std::string(width + 2 - behaviour.size(), ' ');
}

void indented(std::ostream& out, const std::string& detail) {
    std::size_t from = 0;
    while (from < detail.size()) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // size; `from` then passes the end and the loop stops. Empty text prints nothing.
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
        for (const Outcome& o : r.outcomes) {
            for (const auto& [choice, handling] : o.notes) {
                // The role is part of the key, so the two programs' handlings of one choice are
                // counted apart.
                ++seen[std::string(nameOf(r.check->role)) + "  " + choice][handling];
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

// A difference that many behaviours share (a typo in a menu) is shown
// once, under the first, with the others named: the behaviours that
// failed with each difference, in order.
using Sharing = std::map<std::string_view, std::vector<std::string_view>>;

// Keys and values are views into the results and their checks, which must outlive the map and stay
// unchanged.
Sharing sharingOf(const std::vector<Result>& results) {
    Sharing sharing;
    for (const Result& r : results) {
        for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
            // The same condition guards writeDetail in writeTable, so its sharing.at finds an
            // entry for every difference it looks up.
            if (!r.outcomes[i].holds && !r.outcomes[i].detail.empty()) {
                sharing[r.outcomes[i].detail].push_back(r.check->behaviours[i]);
            }
        }
    }
    return sharing;
}

// The lines that show a failure, under its row; `same`: the behaviours
// that failed with this difference.
void writeDetail(std::ostream& out, const Outcome& o, std::string_view behaviour,
                 const std::vector<std::string_view>& same) {
    if (same.front() != behaviour) {
        out << "    the same difference as under \"" << same.front() << "\"\n";
        // The typed lines are printed even when the difference is not, since they belong to this
        // outcome and are no part of the shared key.
        indented(out, o.typed);
        return;
    }
    indented(out, o.detail);
    indented(out, o.typed);
    if (same.size() > 1) {
        // The first behaviour has just been shown, so a difference shared by three reads "2 more"
        // and names the second and third.
        out << "    the same difference in " << same.size() - 1 << " more:";
        for (std::size_t k = 1; k < same.size(); ++k) {
            out << (k == 1 ? " \"" : ", \"") << same[k] << '"';
        }
        out << '\n';
    }
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<Result>& results, double seconds) {
    std::vector<const Check*> checks;
    for (const Result& r : results) {
        checks.push_back(r.check);
    }
    const std::size_t width = widestBehaviour(checks);
    row(out, "group", "program", "behaviour", width);
    // "verdict" with its two spaces is as wide as the padded "holds" and "FAILS" below, which
    // lines up the evidence.
    out << "verdict  evidence\n";
    const Sharing sharing = sharingOf(results);
    int holds = 0, fails = 0;
    for (const Result& r : results) {
        for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
            const Outcome& o = r.outcomes[i];
            row(out, nameOf(r.check->group), nameOf(r.check->role), r.check->behaviours[i], width);
            out << (o.holds ? "holds    " : "FAILS    ") << o.evidence << '\n';
            if (!o.holds && !o.detail.empty()) {
                writeDetail(out, o, r.check->behaviours[i], sharing.at(o.detail));
            }
            (o.holds ? holds : fails) += 1;
        }
    }
    writeNotes(out, results);
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    out << '\n' << holds + fails << " behaviours checked in " << time << ": " << holds << " hold, " << fails
        << (fails == 1 ? " fails\n" : " fail\n");
}

void writeList(std::ostream& out, const std::vector<Check>& checks) {
    opening(out, "group", "program");
    out << "behaviour\n";
    for (const Check& c : checks) {
        for (const std::string& b : c.behaviours) {
            opening(out, nameOf(c.group), nameOf(c.role));
            out << b << '\n';
        }
    }
}

}  // namespace check
