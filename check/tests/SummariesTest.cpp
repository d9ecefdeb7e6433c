/*
 * Checks when a printed figure counts as showing a value, which dates the random generator can
 * make, and how likely two of them are to coincide.
 */
#include <gtest/gtest.h>

#include "check/math/RandomDateLaw.h"
#include "check/math/Summaries.h"

namespace check {
namespace {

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
