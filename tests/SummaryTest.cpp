/*
 * Checks the text and the figures that the fast and slow summaries produce for tables of heights
 * whose statistics can be worked out by hand. Small builders make each table by repeating a short
 * list, and each case runs through both variants, comparing the whole output as a string, so
 * spacing and digits count too. A last test calls the calculation directly to compare the two
 * kinds of band bounds.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "console/Summary.h"
#include "console/Variant.h"

namespace {

// The first 20 heights, repeated to fill the table of 200 unless given whole.
Heights tableOf(const std::vector<int>& values) {
    Heights heights{};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // The list wraps around, so it must not be empty: the index is taken modulo its size.
        heights[i] = values[i % values.size()];
    }
    return heights;
}

std::vector<int> repeat(int value, int times) {
    return std::vector<int>(static_cast<std::size_t>(times), value);
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Mean 10 and sd exactly 1, with four heights exactly on the 2·sd bounds.
const std::vector<int> bandFixture =
    joined({12, 12, 8, 8, 11, 11, 9, 9}, repeat(10, 12));

// Figures are passed as text, which pins the printed digits; the shares are percentages here, but
// fractions of 1 in the fast output.
std::string slowFigures(const char* mean, const char* sd, const char* p2, const char* p3) {
    return std::string("Some statistics of 20 trees of 1000 nodes: \n") + "Average Height: " + mean +
           "\nStandard Deviation: " + sd +
           "\nPercentage within 2 standard deviations of the average height: " + p2 +
           "\nPercentage within 3 standard deviations of the average height: " + p3 + "\n";
}

TEST(Summary, WrittenFigures) {
    std::vector<int> ramp(200);
    for (int i = 0; i < 200; ++i) {
        ramp[static_cast<std::size_t>(i)] = i;
    }
    // The slow summary ignores everything after the first 20.
    const std::vector<int> fiftyThree = joined(joined(repeat(3, 13), repeat(2, 7)), repeat(1000, 180));
    const std::string slowAllEqual = slowFigures("1", "0", "100", "100");
    const std::string slowBand = slowFigures("10", "1", "100", "100");
    const std::string slowRamp = slowFigures("9.5", "5.76628", "100", "100");
    // 13 threes and 7 twos sum to 53: mean 53 / 20 = 2.65, sd sqrt(13 * 7) / 20 = 0.47697. Over
    // all 200 the mean is 900.265 and the threes lie 2.9988 sd below it, the twos 3.002, so 193 /
    // 200 = 0.965 fall within 3.
    const std::string slowFiftyThree = slowFigures("2.65", "0.47697", "100", "100");
    const std::string slowMixed = slowFigures("20", "0", "100", "100");
    const struct {
        const char* name;
        Heights heights;
        const char* fast;
        const std::string& slow;
    } cases[] = {
        {"all ones", tableOf({1}), "1\n0\n0\n0", slowAllEqual},
        {"band bounds", tableOf(bandFixture), "10\n1\n0.8\n1", slowBand},
        {"ramp 0..199", tableOf(ramp), "99.5\n57.7343\n1\n1", slowRamp},
        {"first-20 sum of 53", tableOf(fiftyThree), "900.265\n299.205\n0.9\n0.965", slowFiftyThree},
        {"six digits", tableOf(joined(repeat(20, 191), repeat(40, 9))), "20.9\n4.14608\n0.955\n0.955",
         slowMixed},
    };
    for (const auto& c : cases) {
        std::ostringstream fast, slow, first20;
        writeSummary(fast, c.heights, fastVariant.summary);
        writeSummary(slow, c.heights, slowVariant.summary);
        // The slow output lists the first 20 heights, one a line, before its figures.
        for (int i = 0; i < 20; ++i) {
            first20 << c.heights[static_cast<std::size_t>(i)] << '\n';
        }
        EXPECT_EQ(fast.str(), c.fast) << c.name;
        EXPECT_EQ(slow.str(), first20.str() + c.slow) << c.name;
    }
}

TEST(Summary, BandBoundsAreStrictOrInclusive) {
    const Summary strict = summarize(bandFixture, Bounds::Strict);
    const Summary inclusive = summarize(bandFixture, Bounds::Inclusive);
    EXPECT_EQ(strict.mean, 10.0);
    EXPECT_EQ(strict.sd, 1.0);
    // Counts, not shares: the two 12s and two 8s lie exactly 2 sd out, so strict bounds drop them,
    // leaving 16 of 20.
    EXPECT_EQ(strict.within2, 16.0);
    EXPECT_EQ(strict.within3, 20.0);
    EXPECT_EQ(inclusive.within2, 20.0);
    EXPECT_EQ(inclusive.within3, 20.0);
}

}  // namespace
