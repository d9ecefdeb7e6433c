/*
 * Turns check results into JUnit XML in two passes. The first walks the results once, sorting each
 * judgement into its suite, where counts and finished testcase markup build up. The second writes
 * the root and then the suites, since their opening tags carry totals known only when all results
 * are counted. Nothing reaches the stream before that.
 */
#include "check/report/JUnit.h"

#include "check/report/Printable.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace check {
namespace {

// Escapes control and invalid bytes through printable first, then the XML specials. The order is
// harmless: \xNN holds no character replaced here, and no byte of a multi-byte UTF-8 sequence
// equals one.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : printable(text)) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string seconds3(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Holds the cases as text because the counts, attributes of the opening tag, must be written
// before them.
struct Suite {
    int tests = 0, failures = 0, skipped = 0, errors = 0;
    double seconds = 0;
    std::string cases;
};

}  // namespace

void writeJUnit(std::ostream& out, const std::vector<Result>& results, double seconds, const std::string& root) {
    std::map<std::string, Suite> suites;
    // The map sorts by name; this keeps the order in which suites first appear, for the output.
    std::vector<std::string> order;
    int tests = 0, failures = 0, skipped = 0, errors = 0;
    for (const Result& r : results) {
        const std::string name = std::string(nameOf(r.check->group)) + "." + std::string(nameOf(r.check->role));
        // Must come before suites[name] below, which inserts the entry.
        if (!suites.contains(name)) {
            order.push_back(name);
        }
        Suite& s = suites[name];
        // Only the whole check is timed, so its behaviours share the time evenly: 1.2 s over 4
        // judgements gives each 0.300.
        const double each = r.seconds / static_cast<double>(r.judgements.size());
        for (std::size_t i = 0; i < r.judgements.size(); ++i) {
            const Judgement& o = r.judgements[i];
            // Judgement i belongs to behaviour i, so a check needs at least as many behaviours as
            // judgements.
            s.cases += "    <testcase classname=\"" + escaped(root) + "." + name + "\" name=\"" + escaped(r.check->behaviours[i]) +
                       "\" time=\"" + seconds3(each) + "\">\n";
            switch (verdictOf(o)) {
                case Verdict::Holds:
                    s.cases += "      <system-out>" + escaped(o.evidence) + "</system-out>\n";
                    break;
                case Verdict::Fails:
                    s.cases += "      <failure message=\"" + escaped(o.evidence) + "\">" + escaped(o.detail + o.typed) +
                               "</failure>\n";
                    ++s.failures;
                    break;
                case Verdict::NotJudged:
                    s.cases += "      <skipped message=\"" + escaped(o.evidence) + "\"/>\n";
                    ++s.skipped;
                    break;
                case Verdict::Unresolved:
                    s.cases += "      <error message=\"" + escaped(o.evidence) + "\"/>\n";
                    ++s.errors;
                    break;
            }
            s.cases += "    </testcase>\n";
            ++s.tests;
        }
        s.seconds += r.seconds;
        tests += static_cast<int>(r.judgements.size());
    }
    for (const auto& [name, s] : suites) {
        failures += s.failures;
        skipped += s.skipped;
        errors += s.errors;
    }
    // The root's time is the caller's figure, not the sum of the suites' times.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" << escaped(root) << "\" tests=\"" << tests
        << "\" failures=\"" << failures << "\" skipped=\"" << skipped << "\" errors=\"" << errors << "\" time=\"" << seconds3(seconds) << "\">\n";
    for (const std::string& name : order) {
        const Suite& s = suites[name];
        out << "  <testsuite name=\"" << name << "\" tests=\"" << s.tests << "\" failures=\"" << s.failures
            << "\" skipped=\"" << s.skipped << "\" errors=\"" << s.errors << "\" time=\"" << seconds3(s.seconds) << "\">\n"
            << s.cases << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

}  // namespace check
