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

// Help wraps at blanks within the width and keeps its own line breaks.
TEST(Options, HelpIsWrappedToTheWidth) {
    EXPECT_EQ(help::wrapped("one two three four", 9), "one two\nthree\nfour");
    EXPECT_EQ(help::wrapped("a\nb c", 3), "a\nb c");
    EXPECT_EQ(help::hanging("one two three", 2, 9), "  one two\n  three");
}

}  // namespace

}  // namespace check
