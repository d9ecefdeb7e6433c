#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checks/Failure.h"
#include "check/cli/Options.h"
#include "help/HelpFormat.h"

namespace check {
namespace {

std::optional<Settings> read(std::vector<std::string> words) {
    words.insert(words.begin(), "bst-check");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    return readCommandLine(static_cast<int>(argv.size()), argv.data());
}

// What the command line sets reaches the checks: the groups --only keeps,
// the deadlines --slowdown stretches, --exact.
TEST(Options, ReachTheChecks) {
    const auto s = read({"--list", "--only", "robust", "--only", "fixed", "--slowdown", "3", "--exact"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->groups, (std::vector<Group>{Group::Fixed, Group::Robust}));
    EXPECT_EQ(s->budget.deadline(std::chrono::seconds(20)), std::chrono::seconds(60));
    EXPECT_TRUE(s->budget.exact);
    const auto plain = read({"--list"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->groups.size(), std::size(allGroups));
    EXPECT_EQ(plain->budget.deadline(std::chrono::seconds(20)), std::chrono::seconds(20));
    EXPECT_FALSE(plain->budget.exact);
    EXPECT_THROW(read({"--list", "--only", "speed"}), Failure);
    EXPECT_THROW(read({}), Failure);
}

// A program named without a slash is looked up on PATH, as a shell does;
// one found nowhere is a bad argument before any work.
TEST(Options, FindProgramsOnPath) {
    const auto s = read({"--fast", "sh", "--only", "fixed"});
    ASSERT_TRUE(s);
    const std::string& path = s->submissions.front().programs.front().command.words.back();
    EXPECT_EQ(path.front(), '/') << path;
    EXPECT_TRUE(path.ends_with("/sh")) << path;
    EXPECT_THROW(read({"--fast", "no-such-program-anywhere"}), Failure);
    EXPECT_THROW(read({"--fast", "./no-such-program"}), Failure);
    EXPECT_THROW(read({"--list", "--max-memory", "lots"}), Failure);
    EXPECT_THROW(read({"--list", "--class", "."}), Failure);  // without --out
}

// A bad argument is told in one line, in the words scripts have met: a
// figure's range and a missing value's type as CLI11 names them, an option
// given twice refused, a size in bst-check's words; a range is checked
// before a size, as CLI11 reads it first.
TEST(Options, RefuseInOneLine) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--chain"}, "--chain: 1 required INT:INT in [10 - 10000000] missing (see --help)"},
        {{"--fast"}, "--fast: 1 required TEXT missing (see --help)"},
        {{"--jobs", "0"}, "--jobs: Value 0 not in range 1 to 256 (see --help)"},
        {{"--slowdown", "0"}, "--slowdown: Value 0 not in range 0.050000 to 1000.000000 (see --help)"},
        {{"--list", "--slowdown", "nan"}, "--slowdown: nan is not a number (see --help)"},
        {{"--list", "--chain", "20", "--chain", "30"}, "--chain: At Most 1 required but received 2 (see --help)"},
        {{"--list", "--only", "speed"}, "--only: speed not in {fixed,random,cost,robust} (see --help)"},
        {{"--list", "--max-file", "3X"}, "--max-file: 3X is not a size (such as 512M, 2G or none) (see --help)"},
        {{"--max-memory", "12Q", "--jobs", "0"}, "--jobs: Value 0 not in range 1 to 256 (see --help)"},
        {{"--list", "--out", "x", "--env", "=x"}, "--out needs --class (see --help)"},
    };
    for (const auto& c : cases) {
        try {
            read(c.words);
            ADD_FAILURE() << c.message;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), c.message);
        }
    }
}

// Help wraps at blanks within the width and keeps its own line breaks.
TEST(Options, HelpIsWrappedToTheWidth) {
    EXPECT_EQ(help::wrapped("one two three four", 9), "one two\nthree\nfour");
    EXPECT_EQ(help::wrapped("a\nb c", 3), "a\nb c");
    EXPECT_EQ(help::hanging("one two three", 2, 9), "  one two\n  three");
}

}  // namespace

}  // namespace check
