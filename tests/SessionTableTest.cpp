/*
 * Checks the session table's reader from both sides: one small table is expanded for two programs
 * and compared byte for byte, and a list of malformed tables must each be refused with an exact
 * message. Both tests go through tableOf, which feeds a string to SessionTable::read instead of a
 * file, and then ask the table for the texts or sessions of a named program.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sessions/table/SessionTable.h"

namespace sessions {
namespace {

// The name passed here opens the error messages, so the expected messages below depend on it and
// on its length.
SessionTable tableOf(const std::string& text) {
    std::istringstream in(text);
    return SessionTable::read(in, "t.txt");
}

// Every part of a text, a program's own texts before the shared ones, and
// the sessions expanded for each program in the table's order.
TEST(SessionTable, ExpandsEveryFormForEachProgram) {
    const SessionTable t = tableOf(
        "greeting = \"hi\" name   # a comment\n"
        "name = \"shared\"\n"
        "line(a, b) = a \"|\" b \"\\n\"\n"
        "[fast]\n"
        "name = \"fast\"\n"
        "[slow]\n"
        "name = \"slow\"\n"
        "[both]\n"
        "session \"one\"\n"
        "input 3 * \"ab\" \"\\0\\t\\x41\\\"\\\\\"\n"
        "output greeting line(name, for i in 1..3 (i \",\"))\n"
        "    2 * (\"#\" name)\n");
    EXPECT_EQ(t.text("fast", "greeting"), "hifast");
    EXPECT_EQ(t.text("slow", "greeting"), "hislow");
    const std::vector<TableSession> fast = t.sessions("fast");
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_EQ(fast[0].name, "one");
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // six bytes of "ab" three times, then zero, tab, A, quote and backslash make 11.
    EXPECT_EQ(fast[0].input, std::string("ababab\0\tA\"\\", 11));
    EXPECT_EQ(fast[0].output, "hifastfast|1,2,3,\n#fast#fast");
    EXPECT_EQ(t.sessions("slow")[0].output, "hislowslow|1,2,3,\n#slow#slow");
}

// A table that cannot be read says where and why.
TEST(SessionTable, RefusesMalformedTablesWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"a = \"x\"\n  b = \"y\"\n", "t.txt:2: '=' cannot start a part of a text"},
        {"a = \"x\" )\n", "t.txt:1: the statement goes on unexpectedly"},
        {"a = \"x\nb = 1\n", "t.txt:1: a line break inside quotes"},
        {"a = \"\\q\"\n", "t.txt:1: unknown escape \\q"},
        {"a = x\nsession \"s\"\ninput a\noutput \"\"\n", "t.txt:1: 'x' is not defined for the fast program"},
        {"a = \"1\"\na = \"2\"\n", "t.txt:2: 'a' is defined twice"},
        {"session \"s\"\ninput \"\"\n", "t.txt:1: the session \"s\" needs an input and an output"},
        {"input \"\"\n", "t.txt:1: input before any session"},
        {"a = a\nsession \"s\"\ninput a\noutput \"\"\n", "t.txt:1: 'a' refers to itself"},
        {"f(x) = x\nsession \"s\"\ninput f\noutput \"\"\n", "t.txt:3: 'f' takes 1 arguments"},
        {"a = 3 \"x\"\n", "t.txt:1: '*' was expected"},
    };
    for (const auto& [text, message] : cases) {
        try {
            SessionTable t = tableOf(std::string("[fast]\n") + text);
            // Reading and expanding share the try, so a case passes whichever of the two throws.
            t.sessions("fast");
            ADD_FAILURE() << "read: " << text;
        } catch (const TableError& e) {
            // One line down: every case starts with a section.
            std::string due = message;
            // "t.txt:" fills positions 0 to 5, so the line number runs from 6 to the next colon:
            // "t.txt:2: ..." becomes "t.txt:3: ...".
            const std::size_t colon = due.find(':', 6);
            due.replace(6, colon - 6, std::to_string(std::stoi(due.substr(6, colon - 6)) + 1));
            EXPECT_EQ(std::string(e.what()), due) << text;
        }
    }
}

}  // namespace

}  // namespace sessions
