/*
 * Turns check results into an XML report in two stages. The first walks the results once,
 * appending finished testcase elements to the suite of their group and role while counting tests
 * and failures. The second writes the totals and then each suite, since the counts stand in
 * opening tags that come before the cases. Text from the checks passes through escaped on its way
 * in.
 */
#include "check/report/JUnit.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace check {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A lead byte below 0xc2 is a continuation byte or could only begin an overlong form, and one
    // above 0xf4 would pass U+10FFFF.
    const std::size_t length = lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Continuation bytes have the form 10xxxxxx.
        if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Makes text fit for both element content and a double-quoted attribute. A valid multi-byte
// sequence is copied whole; a carriage return, another control byte or a stray high byte becomes
// visible text such as \x0d.
std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\n' || c == '\t' || (byte >= 0x20 && byte < 0x7f)) {
            out += c;
        } else if (const std::size_t n = byte >= 0x80 ? sequenceAt(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n - 1;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

std::string seconds3(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// What one testsuite gathers before it is written; `cases` holds its testcase elements as finished
// XML.
struct Suite {
    int tests = 0, failures = 0;
    double seconds = 0;
    std::string cases;
};

}  // namespace

void writeJUnit(std::ostream& out, const std::vector<Result>& results, double seconds) {
    std::map<std::string, Suite> suites;
    // The map sorts by name, so this keeps the suites in the order the results first mention them.
    std::vector<std::string> order;
    int tests = 0, failures = 0;
    for (const Result& r : results) {
        const std::string name = std::string(nameOf(r.check->group)) + "." + std::string(nameOf(r.check->role));
        if (!suites.contains(name)) {
            order.push_back(name);
        }
        Suite& s = suites[name];
        // Only the whole check is timed, so its behaviours share the time equally: 3 s over 4
        // outcomes gives each 0.750.
        const double each = r.seconds / static_cast<double>(r.outcomes.size());
        for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
            const Outcome& o = r.outcomes[i];
            // Outcome i belongs to behaviour i of the check, so the two lists must run in step.
            s.cases += "    <testcase classname=\"bst-check." + name + "\" name=\"" + escaped(r.check->behaviours[i]) +
                       "\" time=\"" + seconds3(each) + "\">\n";
            if (o.holds) {
                s.cases += "      <system-out>" + escaped(o.evidence) + "</system-out>\n";
            } else {
                s.cases += "      <failure message=\"" + escaped(o.evidence) + "\">" + escaped(o.detail + o.typed) + "</failure>\n";
            }
            s.cases += "    </testcase>\n";
            ++s.tests;
            s.failures += o.holds ? 0 : 1;
        }
        s.seconds += r.seconds;
        tests += static_cast<int>(r.outcomes.size());
    }
    for (const auto& [name, s] : suites) {
        failures += s.failures;
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"bst-check\" tests=\"" << tests
        << "\" failures=\"" << failures << "\" time=\"" << seconds3(seconds) << "\">\n";
    for (const std::string& name : order) {
        const Suite& s = suites[name];
        out << "  <testsuite name=\"" << name << "\" tests=\"" << s.tests << "\" failures=\"" << s.failures
            << "\" time=\"" << seconds3(s.seconds) << "\">\n"
            << s.cases << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

}  // namespace check
