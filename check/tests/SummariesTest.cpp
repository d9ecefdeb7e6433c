#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "check/math/RandomDateLaw.h"
#include "check/math/Summaries.h"
#include "console/Summary.h"
#include "console/Variant.h"

namespace check {
namespace {

// The figures a summary of our programs prints: the last four lines of what
// writeSummary writes, each after its label.
std::vector<std::string> programFigures(const Heights& heights, const SummaryForm& form) {
    std::ostringstream out;
    writeSummary(out, heights, form);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(line.rfind(": ") == std::string::npos ? 0 : line.rfind(": ") + 2));
    }
    return {lines.end() - 4, lines.end()};
}

std::vector<std::string> printedFigures(const std::vector<Figure>& figures) {
    std::vector<std::string> texts;
    for (const Figure& f : figures) {
        texts.push_back(printed(f.value));
    }
    return texts;
}

// Heights of several shapes, seeded: narrow ranges, where heights fall on
// a band's bounds often, wide ones, a few far from the rest, and the tables
// where sd is exact and four heights lie on the 2 sd bounds.
std::vector<Heights> heightSamples() {
    std::mt19937 random(20270105);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Heights> samples;
    for (int round = 0; round < 3000; ++round) {
        const int base = uniform(0, 40), width = uniform(0, round % 3 == 0 ? 2 : 12);
        Heights h{};
        for (int& x : h) {
            x = base + uniform(0, width) + (uniform(0, 99) == 0 ? uniform(-30, 60) : 0);
        }
        samples.push_back(h);
    }
    const int band[] = {12, 12, 8, 8, 11, 11, 9, 9};
    for (int scale = 1; scale <= 4; ++scale) {
        Heights h{};
        for (std::size_t i = 0; i < h.size(); ++i) {
            h[i] = 10 * scale + (i % 20 < 8 ? (band[i % 20] - 10) * scale : 0);
        }
        samples.push_back(h);
    }
    return samples;
}

// bst-check works E's figures out without our programs' code; on every
// sample they must print as our programs print theirs, to the digit, and
// the mean and sd must be the very same reals.
TEST(Summaries, AgreeWithOurProgramsOnManyHeights) {
    for (const Heights& h : heightSamples()) {
        std::ostringstream shown;
        for (const int x : h) {
            shown << x << ' ';
        }
        const std::vector<Figure> fast = fastSummary(h), slow = slowSummary(h);
        EXPECT_EQ(printedFigures(fast), programFigures(h, fastVariant.summary)) << shown.str();
        EXPECT_EQ(printedFigures(slow), programFigures(h, slowVariant.summary)) << shown.str();
        const Summary all = summarize(h, Bounds::Strict);
        const Summary first = summarize(std::span<const int>(h).first(slowSummaryTrees), Bounds::Inclusive);
        EXPECT_EQ(fast[0].value, all.mean);
        EXPECT_EQ(fast[1].value, all.sd);
        EXPECT_EQ(slow[0].value, first.mean);
        EXPECT_EQ(slow[1].value, first.sd);
        if (HasFailure()) {
            break;
        }
    }
}

// The figures the checks state for themselves are those our programs use.
TEST(Summaries, CoverAsManyTreesAsOurPrograms) {
    EXPECT_EQ(experimentTrees, ::experimentTrees);
    EXPECT_EQ(slowSummaryTrees, slowVariant.summary.trees);
    EXPECT_EQ(experimentTrees, fastVariant.summary.trees);
}

TEST(Summaries, AFigureShowsItsValueToTheDigitsPrinted) {
    const struct {
        const char* text;
        double value;
        bool shows;
    } cases[] = {
        {"20.35", 20.35, true},       {"2.65", 2.65, true},         {"0.460407", 0.4604071, true},
        {"57.7343", 57.73434999, true}, {"57.7344", 57.734349999999, true}, {"57.7344", 57.73434999, false},
        {"20.350", 20.35, false},     {"2.0e+01", 20, false},       {"21 ", 21, false},
        {"", 0, false},               {"0", 0, true},               {"1e-05", 1e-5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(showsValue(c.text, c.value), c.shows) << '"' << c.text << "\" for " << c.value;
    }
}

TEST(RandomDateLaw, DatesRandomizeCanMake) {
    EXPECT_TRUE(isRandomDate(0, 2, 29));  // year 0 is a leap year here
    EXPECT_TRUE(isRandomDate(32767, 12, 31));
    // Years run from 0 to 32767, so this is the first one past the range.
    EXPECT_FALSE(isRandomDate(32768, 1, 1));
    EXPECT_FALSE(isRandomDate(1900, 2, 29));
    EXPECT_FALSE(isRandomDate(2011, 4, 31));
    EXPECT_FALSE(isRandomDate(2011, 13, 1));
    EXPECT_FALSE(isRandomDate(2011, 1, 0));
    // About one in the number of possible dates, a little more for the
    // unequal remainders.
    const double possible = 32768 * 365.2425;
    // The product would be exactly 1 if each possible date were equally likely.
    EXPECT_GT(coincidence() * possible, 1.0);
    EXPECT_LT(coincidence() * possible, 1.01);
}

}  // namespace

}  // namespace check
