#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "study/cli/Options.h"
#include "study/math/Failure.h"
#include "study/run/MemoryCheck.h"

namespace study {

namespace {

// The settings of one rank of `ranksOnHost` on this host.
Settings read(std::vector<std::string> args, int ranksOnHost = 1) {
    args.insert(args.begin(), "bst-heights");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    const std::optional<Settings> settings =
        readCommandLine(static_cast<int>(argv.size()), argv.data(), Host{ranksOnHost, 1});
    EXPECT_TRUE(settings);
    return settings.value_or(Settings{});
}

// The message a refused command line gets, or "" when it is taken and
// its trees fit in memory.
std::string refusal(const std::vector<std::string>& args, int ranksOnHost = 1) {
    try {
        MeasurementPlan plan;
        plan.sampling = read(args, ranksOnHost).sampling;
        checkMemory(plan, ranksOnHost);
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "";
}

// "At most" in the help is inclusive: each bound is taken, one past it not.
TEST(Options, BoundsAreInclusive) {
    EXPECT_EQ(read({"--threads", "1024"}).sampling.threadsPerProcess, 1024U);
    EXPECT_EQ(read({"--sizes", "1,2,3,4", "--show", "4,3,2,1"}).show.size(), 4U);
    EXPECT_EQ(read({"--predict-slow-e", "20000"}).predictSlowE, 20000);
    EXPECT_EQ(read({"--trees", "1e9"}).sampling.treesPerSize, 1'000'000'000);
    EXPECT_EQ(read({"--from", "1", "--to", "10", "--per-decade", "1000"}).sampling.sizes.size(), 10U);
    EXPECT_EQ(read({"--seed", "18446744073709551615"}).seed, 18446744073709551615ULL);
    EXPECT_EQ(read({"--seed", "0"}).seed, 0U);
    EXPECT_EQ(read({"--cost-max", "1"}).costMax, 1);

    EXPECT_EQ(refusal({"--threads", "1025"}), "--threads: 1025 is too large (at most 1024)");
    EXPECT_EQ(refusal({"--sizes", "1,2,3,4,5", "--show", "1,2,3,4,5"}), "--show: at most 4 sizes, not 5");
    EXPECT_EQ(refusal({"--predict-slow-e", "20001"}), "--predict-slow-e: 20001 is too large (at most 20000)");
    EXPECT_EQ(refusal({"--trees", "1000000001"}), "--trees: 1000000001 is too large (at most 1000000000)");
    EXPECT_EQ(refusal({"--from", "1", "--to", "10", "--per-decade", "1001"}),
              "--per-decade: 1001 is too large (at most 1000)");
    EXPECT_EQ(refusal({"--seed", "18446744073709551616"}),
              "--seed: 18446744073709551616 is too large (at most 18446744073709551615)");
    EXPECT_EQ(refusal({"--cost-max", "0"}), "--cost-max: must be at least 1, not 0");
}

// Each message names the rule the figure broke.
TEST(Options, FiguresAreRefusedForTheRuleTheyBreak) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"0", "--sizes: must be at least 1, not 0"},
        {"-3", "--sizes: must be at least 1, not -3"},
        {"-0", "--sizes: must be at least 1, not -0"},
        {"-99999999999999999999", "--sizes: must be at least 1, not -99999999999999999999"},
        {"99999999999999999999", "--sizes: 99999999999999999999 is too large (at most 9223372036854775807)"},
        {"1e19", "--sizes: 1e19 is too large (at most 9223372036854775807)"},
        {"1e999999999999", "--sizes: 1e999999999999 is too large (at most 9223372036854775807)"},
        {"0e999999999999", "--sizes: must be at least 1, not 0e999999999999"},
        {"10e-1", "--sizes: '10e-1' has a negative power of ten"},
        {"ten", "--sizes: 'ten' is not a whole number"},
        {"1.5", "--sizes: '1.5' is not a whole number"},
        {"1e", "--sizes: '1e' is not a whole number"},
        {"1e6x", "--sizes: '1e6x' is not a whole number"},
        {"0x10", "--sizes: '0x10' is not a whole number"},
        {"--5", "--sizes: '--5' is not a whole number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal({"--sizes=" + c.text}), c.message) << c.text;
    }
    EXPECT_EQ(refusal({"--seed", "-1"}), "--seed: must be at least 0, not -1");
    EXPECT_EQ(read({"--sizes", "+5,25e4,1E1"}).sampling.sizes, (std::vector<std::int64_t>{5, 10, 250'000}));
}

// A split tree holds only its path: 10^12 keys fit anywhere, where the
// passes' arrays for them would not; dates cannot be split.
TEST(Options, SplittingKnowsItsMemoryAndItsKeys) {
    EXPECT_EQ(read({"--keys", "permutation", "--method", "split", "--sizes", "1e12"}).sampling.sizes.back(),
              1'000'000'000'000);
    EXPECT_TRUE(refusal({"--keys", "permutation", "--sizes", "1e12", "--threads", "1"})
                    .starts_with("size 1000000000000 needs about "));
    EXPECT_TRUE(refusal({"--method", "split"}).starts_with("--method split needs --keys permutation: "));
    EXPECT_EQ(refusal({"--method", "halves"}), "--method: 'halves' is neither passes nor split");
}

// Each option converts its value only once CLI11 has read them all: --help
// is answered, and a missing or unknown option is named, before a value is
// refused.
TEST(Options, ValuesAreReadAfterHelpAndWhatIsNeeded) {
    std::vector<std::string> words{"bst-heights", "--trees", "0", "--help"};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data()), std::nullopt);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with("Heights of random binary search trees"));
    EXPECT_EQ(refusal({"--per-decade", "0", "--from", "10"}), "--from requires --to (see --help)");
    EXPECT_EQ(refusal({"--trees", "0", "--bogus"}), "The following argument was not expected: --bogus (see --help)");
}

// Ranks of a job on one host share its memory: a size that one rank holds
// easily is refused when a thousand ranks would hold it at once.
TEST(Options, MemoryIsCountedForEveryRankOnTheHost) {
    const std::vector<std::string> args{"--keys", "permutation", "--sizes", "1e7", "--threads", "1"};
    EXPECT_EQ(refusal(args), "");
    const std::string refused = refusal(args, 1000);
    EXPECT_TRUE(refused.starts_with("size 10000000 needs about ")) << refused;
    EXPECT_NE(refused.find(" GB with 1000 ranks of 1 thread on this host, more than the "), std::string::npos)
        << refused;
}

}  // namespace

}  // namespace study
