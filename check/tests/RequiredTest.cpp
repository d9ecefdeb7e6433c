#include <gtest/gtest.h>

#include <sstream>

#include "check/checks/Required.h"

namespace check {
namespace {

TableSession sessionOf(const std::string& output) {
    std::istringstream in("[fast]\nsession \"s\"\nopen \"end of input\"\ninput \"\"\noutput " + output + "\n");
    return SessionTable::read(in, "t.txt").sessions("fast").front();
}

// The marks: bytes past `open` are left open, ours(...) a line any text may
// fill; the required bytes are matched in order, nothing more.
TEST(Required, MarksAndMatches) {
    const TableSession s = sessionOf("\"S:\" ours(\"S's prompt\", \"Date?\") \"\\nmonth: \" open \"retry\"");
    EXPECT_EQ(s.output, "S:Date?\nmonth: retry");
    EXPECT_EQ(s.required, std::string("S:Date?\nmonth: ").size());
    ASSERT_EQ(s.free.size(), 1u);
    EXPECT_EQ(s.free[0].choice, "S's prompt");
    const struct {
        const char* output;
        bool met;
        const char* seen;
    } cases[] = {
        {"S:Date?\nmonth: retry", true, "Date?"},
        {"S:Which date? \nmonth: ", true, "Which date? "},
        {"S:\nmonth: goodbye", true, ""},
        {"S:Date?\nday: ", false, "Date?"},
        {"S:Date?\nmonth", false, "Date?"},
        {"T:Date?\nmonth: ", false, nullptr},
    };
    for (const auto& c : cases) {
        const RequiredMatch m = matchRequired(c.output, s);
        EXPECT_EQ(m.met, c.met) << c.output;
        if (c.seen != nullptr) {
            ASSERT_EQ(m.seen.size(), 1u) << c.output;
            EXPECT_EQ(m.seen[0].text, c.seen) << c.output;
        }
        if (c.met) {
            EXPECT_EQ(std::string(c.output).substr(0, m.end), m.expected) << c.output;
        }
    }
}

// A mark where it cannot be honoured is an error of the table.
TEST(Required, RefusesMarksWithoutAChoice) {
    std::istringstream in("session \"s\"\ninput \"\"\noutput \"a\" open \"b\"\n");
    EXPECT_THROW(SessionTable::read(in, "t.txt").sessions("fast"), TableError);
    std::istringstream broken("session \"s\"\ninput \"\"\noutput ours(\"x\", \"a\\nb\")\n");
    EXPECT_THROW(SessionTable::read(broken, "t.txt").sessions("fast"), TableError);
}

}  // namespace

}  // namespace check
