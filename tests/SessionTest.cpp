/*
 * Runs the menu inside the test process, on string streams, and judges it by the text it writes.
 * runSession seeds the shared random generator before each run, so a given seed and input repeat
 * exactly. Scripted sessions are compared whole; for the experiments and time tests the heights,
 * summaries or dates are picked out of the output and checked against figures worked out here. One
 * test looks at sameText itself, whose message the comparisons rely on when they fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "Sessions.h"
#include "TestSupport.h"
#include "TextDiff.h"
#include "console/Menu.h"
#include "dates/RandomDates.h"

namespace {

struct SessionRun {
    std::string output;
    int status;
    std::string errors;
};

// Seeding comes first and happens on each call, so no run depends on the draws of an earlier one,
// and whatever a test drew beforehand is forgotten.
SessionRun runSession(const Variant& variant, const std::string& input, std::uint64_t seed = 1) {
    seedRandom(seed);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runMenu(in, out, err, variant);
    return {out.str(), status, err.str()};
}

TEST(Session, ScriptedSessionsByteForByte) {
    for (const Session& s : deterministicSessions()) {
        const SessionRun run = runSession(*s.texts->variant, s.input);
        EXPECT_TRUE(sameText(run.output, s.output)) << s.texts->program << ": " << s.name;
        EXPECT_EQ(run.status, 1) << s.name;
        EXPECT_EQ(run.errors, "") << s.name;
    }
}

// A one-byte slip in megabytes of output is shown as the line it is on.
TEST(Session, DifferenceIsShownByItsLine) {
    std::string expected;
    for (int i = 0; i < 100'000; ++i) {
        expected += "line " + std::to_string(i) + "\n";
    }
    std::string actual = expected;
    actual[actual.find("line 54321")] = 'L';
    actual.pop_back();

    EXPECT_TRUE(sameText(expected, expected));
    const std::string message = sameText(actual, expected).message();
    EXPECT_LT(message.size(), 1000u) << message;
    const std::string header = "the texts differ from line 54322 (byte " +
                               std::to_string(expected.find("line 54321")) + "); expected " +
                               std::to_string(expected.size()) + " bytes, got " +
                               std::to_string(actual.size()) + "\n";
    EXPECT_TRUE(message.starts_with(header)) << message;
    // Two lines of context are due on either side of the differing one, which alone is marked with
    // '>'.
    EXPECT_NE(message.find("expected:\n  54320| line 54319\n  54321| line 54320\n> 54322| line 54321\n"
                           "  54323| line 54322\n  54324| line 54323\nactual:\n"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("> 54322| Line 54321\n"), std::string::npos) << message;

    // A text that stops short, and a byte that cannot be shown as it is.
    const std::string shortText = sameText("a\nb", "a\nb\x01" "c").message();
    // The first argument is the actual text, the second the expected one. The latter's literal is
    // split after \x01 because the c would otherwise be taken as another hex digit.
    EXPECT_NE(shortText.find("> 2| b <end>\n"), std::string::npos) << shortText;
    EXPECT_NE(shortText.find("> 2| b\\x01c <end>\n"), std::string::npos) << shortText;
}

std::vector<int> printedHeights(const std::string& output) {
    // A match takes the newlines on both sides, so of two such lines directly following each other
    // only the first would be found.
    static const std::regex line("\nHeight = (-?[0-9]+)\n");
    std::vector<int> heights;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it) {
        heights.push_back(std::stoi((*it)[1]));
    }
    return heights;
}

// The figures a user would compute from the printed heights.
std::string fastSummaryOf(const std::vector<int>& h) {
    double sum = 0;
    for (const int x : h) {
        sum += x;
    }
    // The divisor is fixed, so the caller must make sure there are exactly 200 heights first.
    const double mean = sum / 200;
    double squares = 0;
    for (const int x : h) {
        squares += (x - mean) * (x - mean);
    }
    // This divides by 200, not 199: the deviation of the 200 trees themselves, not an estimate
    // from a sample.
    const double sd = std::sqrt(squares / 200);
    double c2 = 0, c3 = 0;
    for (const int x : h) {
        // The bounds are strict, and the count becomes a share below: 190 heights inside would
        // print as 0.95.
        c2 += (mean - 2 * sd < x && x < 2 * sd + mean) ? 1 : 0;
        c3 += (mean - 3 * sd < x && x < 3 * sd + mean) ? 1 : 0;
    }
    std::ostringstream s;
    s << mean << '\n' << sd << '\n' << c2 / 200 << '\n' << c3 / 200;
    return s.str();
}

TEST(Session, FastExperimentOnThousandDateTrees) {
    const SessionRun run = runSession(fastVariant, "e 1000 q\n", 2026);
    const std::vector<int> heights = printedHeights(run.output);
    ASSERT_EQ(heights.size(), 200u);
    for (const int h : heights) {
        // A chain's height equals its number of dates, so height counts levels. Nine levels hold
        // at most 511 nodes and ten hold 1023, so 1000 nodes need at least ten.
        EXPECT_GE(h, 10);
        EXPECT_LT(h, 60);
    }
    EXPECT_NE(run.output.find(" nodes: Tree #0\n"), std::string::npos);
    EXPECT_NE(run.output.find("Random binary search tree of 1000 nodes: Tree #199\n"), std::string::npos);
    const std::string afterLast = "\nHeight = " + std::to_string(heights.back()) + "\n";
    // Searched from the end because other trees may have the same height. The summary is what lies
    // between the last height and the line of stars that opens the menu.
    const std::size_t summaryAt = run.output.rfind(afterLast) + afterLast.size();
    const std::size_t menuAt = run.output.find("\n****", summaryAt);
    EXPECT_EQ(run.output.substr(summaryAt, menuAt - summaryAt), fastSummaryOf(heights));
}

TEST(Session, SlowExperimentSummarisesTheFirstTwenty) {
    const SessionRun run = runSession(slowVariant, "e 60 q\n", 7);
    const std::vector<int> heights = printedHeights(run.output);
    ASSERT_EQ(heights.size(), 200u);
    std::string first20;
    // The expected list repeats the first twenty heights as bare numbers, one a line, straight
    // after the last tree's own height line.
    for (int i = 0; i < 20; ++i) {
        first20 += std::to_string(heights[static_cast<std::size_t>(i)]) + "\n";
    }
    EXPECT_NE(run.output.find("\nHeight = " + std::to_string(heights.back()) + "\n" + first20 +
                              "Some statistics of 20 trees of 1000 nodes: \nAverage Height: "),
              std::string::npos);
}

// After a large time test the list holds distinct possible random dates in
// ascending order, and nothing of what the tree held before.
TEST(Session, TimeTestLeavesRandomDatesInOrder) {
    for (const Variant* variant : {&fastVariant, &slowVariant}) {
        const SessionRun run = runSession(*variant, "i 5 5 99999\nt 20000\nd\nq\n", 11);
        const std::size_t from = run.output.rfind("[DISPLAY the list]:\n");
        ASSERT_NE(from, std::string::npos);
        // 20 is the length of the header including its newline, so the listing starts right behind
        // it.
        std::istringstream listing(run.output.substr(from + 20));
        std::vector<Date> dates;
        std::string line;
        while (std::getline(listing, line)) {
            // Lines without a slash are skipped before the first date; after it, the first such
            // line ends the listing.
            if (line.find('/') == std::string::npos) {
                if (dates.empty()) {
                    continue;  // the slow program's empty line after the header
                }
                break;
            }
            Date d;
            char slash1 = 0, slash2 = 0;
            std::istringstream(line) >> d.month >> slash1 >> d.day >> slash2 >> d.year;
            ASSERT_EQ(slash1, '/');
            ASSERT_EQ(slash2, '/');
            dates.push_back(d);
        }
        // Repeated draws are stored once and the removals may hit stored dates, so slightly fewer
        // than 20000 remain. With some twelve million possible dates (32768 years of about 365
        // days) few of either are expected.
        ASSERT_GT(dates.size(), 19000u);
        ASSERT_LE(dates.size(), 20000u);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const Date& d = dates[i];
            // The date typed before the time test has the year 99999, outside this range, so it
            // would fail here if it were still in the tree.
            ASSERT_TRUE(d.year >= 0 && d.year <= 32767) << i;
            ASSERT_TRUE(d.day >= 1 && d.day <= monthLength(d.month, d.year)) << i;
            if (i > 0) {
                // Strictly less proves both the order and that no date is listed twice.
                ASSERT_LT(dates[i - 1], d) << i;
            }
        }
    }
}

// Both batches draw from the one generator: 3·count draws for the
// insertions before the removals draw theirs.
TEST(Session, TimeTestDrawsInsertionsBeforeRemovals) {
    const int count = 500;
    seedRandom(5);
    BST expected;
    for (int i = 0; i < count; ++i) {
        Date d;
        randomize(d);
        expected.insert(d);
    }
    // The insertions used 3 * 500 = 1500 draws, so the first removal takes draws 1501 to 1503.
    // Drawing removals in between would give other dates and another listing.
    for (int i = 0; i < count; ++i) {
        Date d;
        randomize(d);
        expected.remove(d);
    }
    std::ostringstream listing;
    expected.listInOrder(listing);
    const SessionRun run = runSession(fastVariant, "t " + std::to_string(count) + " d q", 5);
    // The same seed restarts the generator, so the menu must arrive at the very tree replayed
    // above.
    EXPECT_NE(run.output.find("[DISPLAY the list]:\n" + listing.str()), std::string::npos);
}

}  // namespace
