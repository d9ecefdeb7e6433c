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

// What was typed where a program departs: every byte read before that
// point, the last one included, and what follows; a long past is cut to
// its last 40 bytes.
TEST(Required, TypedAroundShowsWhatWasTypedBeforeAndAfter) {
    const Prompts prompts{"L: ", {"M: ", "D: ", "Y: "}};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string menus;  // a menu for each of the first 50 letters
    for (int i = 0; i < 50; ++i) {
        menus += "L: ";
    }
    const struct {
        std::string input, expected;
        std::size_t at;
        const char* shown;
    } cases[] = {
        {"i 3 7 2011\nq\n", "L: M: D: Y: done\nL: ", 12, R"(typed before it: "i 3 7 2011", then: "\nq\n")"},
        {"hq\n", "L: height\nL: ", 9, R"(typed before it: "h", then: "q\n")"},
        {letters, menus + "!", menus.size(), R"(typed before it: "...klmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX", then: "YZ")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typedAround(c.input, c.expected, c.at, prompts), c.shown) << c.input;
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
