/*
 * Checks the calendar rule, the order and printing of dates, the random generator and the dates
 * drawn from it, and the dialogue that reads a date. The generator keeps its state between calls,
 * so the tests that draw from it seed it first and do not depend on which test ran before. Leap
 * years and month lengths underlie the rest: random days are checked against them, and the
 * dialogue must refuse dates that break them. Printing and reading go through string streams, so
 * whole transcripts can be compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "TestSupport.h"
#include "dates/Date.h"
#include "dates/DateDialogue.h"
#include "dates/RandomDates.h"

namespace {

// Rows read month, day, year, whereas a Date is initialised year, month, day.
struct CalendarCase {
    std::int32_t month, day, year;
    bool valid;
};

TEST(Date, CalendarRule) {
    // Year 0 is refused for every day, yet negative years are taken down to INT_MIN and keep the
    // leap rule: -100 has no February 29, -400 has one.
    const CalendarCase cases[] = {
        {2, 29, 2000, true},   {2, 29, 2012, true},      {2, 29, 1900, false},
        {2, 29, 2011, false},  {2, 28, 2011, true},      {2, 29, -4, true},
        {2, 29, -100, false},  {2, 29, -400, true},      {2, 28, 0, false},
        {1, 1, 0, false},      {4, 31, 2011, false},     {4, 30, 2011, true},
        {6, 31, 2011, false},  {9, 31, 2011, false},     {11, 31, 2011, false},
        {1, 31, 2011, true},   {12, 31, 2011, true},     {8, 32, 2011, false},
        {13, 1, 2011, false},  {0, 5, 2011, false},      {-1, 5, 2011, false},
        {1, 0, 2011, false},   {1, -3, 2011, false},     {1, INT_MIN, 2011, false},
        {1, INT_MAX, 2011, false}, {1, 1, -5, true},     {3, 7, INT_MIN, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidDate(c.month, c.day, c.year), c.valid)
            << c.month << '/' << c.day << '/' << c.year;
    }
}

TEST(Date, LeapYears) {
    // Year 0 counts as leap here although isValidDate refuses it. In C++ the remainder of a
    // negative year is zero or negative (-1 % 4 is -1), so only a comparison with zero suits both
    // signs.
    const std::pair<std::int32_t, bool> cases[] = {
        {2000, true}, {1900, false}, {2012, true}, {2011, false}, {0, true},
        {-4, true},   {-100, false}, {-400, true}, {-1, false},   {32767, false},
    };
    for (const auto& [year, leap] : cases) {
        EXPECT_EQ(isLeapYear(year), leap) << year;
    }
}

TEST(Date, DefaultAndOrder) {
    const Date d;
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(d, (Date{2000, 1, 1}));
    const Date newYearsEve{1999, 12, 31};
    EXPECT_LT(newYearsEve, d);
    EXPECT_GT((Date{2000, 1, 2}), d);
    EXPECT_GT((Date{2000, 2, 1}), (Date{2000, 1, 31}));  // month before day
    EXPECT_LT((Date{-5, 12, 31}), (Date{0, 1, 1}));      // year before month
    EXPECT_FALSE(d < d);
    EXPECT_FALSE(d > d);
    EXPECT_EQ(d, (Date{2000, 1, 1}));
    EXPECT_NE(d, (Date{2000, 1, 2}));
}

TEST(Date, WriteToConsole) {
    const std::pair<Date, const char*> cases[] = {
        {Date{}, "1/1/2000\n"},
        {Date{2011, 3, 7}, "3/7/2011\n"},
        {Date{-5, 1, 1}, "1/1/-5\n"},
    };
    for (const auto& [date, text] : cases) {
        std::ostringstream out;
        writeToConsole(date, out);
        EXPECT_EQ(out.str(), text);
    }
}

TEST(Random, NextRandomCoversFifteenBits) {
    seedRandom(12345);
    std::int32_t low = INT_MAX, high = INT_MIN;
    double sum = 0;
    // 2^20 draws give each of 32768 values about 32 hits, so both ends should turn up. The mean's
    // standard error is near 9.2, which makes the tolerance of 30 a little over three of them.
    const int draws = 1 << 20;
    for (int i = 0; i < draws; ++i) {
        const std::int32_t r = nextRandom();
        low = std::min(low, r);
        high = std::max(high, r);
        sum += r;
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    EXPECT_NEAR(sum / draws, 16383.5, 30.0);
}

TEST(Random, SeedReplaysTheSequence) {
    seedRandom(7);
    const std::int32_t a = nextRandom(), b = nextRandom();
    seedRandom(7);
    EXPECT_EQ(nextRandom(), a);
    EXPECT_EQ(nextRandom(), b);
}

// Year, month and day come from three consecutive draws, by plain remainders.
TEST(Random, RandomizeTakesThreeDrawsInOrder) {
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        seedRandom(seed);
        // Declarators in one declaration are evaluated left to right, which fixes the draws as
        // year, month, day.
        const std::int32_t y = nextRandom(), m = nextRandom() % 12 + 1, d = nextRandom();
        // A fourth draw, compared again after randomize, proves that it consumed exactly three.
        const std::int32_t next = nextRandom();
        seedRandom(seed);
        Date date;
        randomize(date);
        ASSERT_EQ(date.year, y);
        ASSERT_EQ(date.month, m);
        // The day's remainder needs the month and year already drawn: a draw of 30 in a 28-day
        // February gives 30 % 28 + 1 = 3.
        ASSERT_EQ(date.day, d % monthLength(m, y) + 1);
        ASSERT_EQ(nextRandom(), next);
    }
}

TEST(Random, RandomDatesFitTheirMonths) {
    seedRandom(2026);
    bool sawYearZero = false, sawTopYear = false, sawLeapDay = false;
    // Any one year is expected about 12 times in 400000 dates, enough to meet both end years.
    for (int i = 0; i < 400000; ++i) {
        Date d;
        randomize(d);
        ASSERT_GE(d.year, 0);
        ASSERT_LE(d.year, 32767);
        ASSERT_GE(d.month, 1);
        ASSERT_LE(d.month, 12);
        ASSERT_GE(d.day, 1);
        ASSERT_LE(d.day, monthLength(d.month, d.year));
        if (d.month == 2 && d.day == 29) {
            ASSERT_TRUE(isLeapYear(d.year)) << d.year;
            sawLeapDay = true;
        }
        sawYearZero = sawYearZero || d.year == 0;
        sawTopYear = sawTopYear || d.year == 32767;
    }
    EXPECT_TRUE(sawYearZero);
    EXPECT_TRUE(sawTopYear);
    EXPECT_TRUE(sawLeapDay);
}

// The trees' stores are sized by it: a tree of random dates holds no more.
TEST(Random, DistinctRandomDatesCountsEveryDayOfTheirYears) {
    // Year 0 counts here, as randomize can draw it: 32768 years of 365 days plus 7946 leap days
    // make 11968266.
    std::int64_t days = 0;
    for (std::int32_t year = 0; year <= 32767; ++year) {
        for (std::int32_t month = 1; month <= 12; ++month) {
            days += monthLength(month, year);
        }
    }
    EXPECT_EQ(days, distinctRandomDates);
}

// The output is the whole transcript, prompts included; the date matters only where read is true.
struct ReaderCase {
    const char* name;
    ReaderLayout layout;
    const char* input;
    bool read;
    Date date;
    std::string output;
};

// A refused number or an impossible date is answered by the rejection and a
// fresh month prompt; end of input leaves without another word.
TEST(Date, ReadFromConsole) {
    const std::string open = "\nRead in the information of a date: \n";
    // The fast layout ends the month and day prompts with a newline, the slow one none.
    const std::string fastAsk = "The month is: \nThe day is: \nThe year is: ";
    const std::string slowAsk = "The month is: The day is: The year is: ";
    const std::string retry = "\nNot a date!, Try it again: \n";
    // A refusal also drops the rest of its line: after "3 x 2011" the 2011 must not be taken as
    // the next month. In "3 7 x" the input ends before that line does, so not even the rejection
    // is printed.
    const ReaderCase cases[] = {
        {"fast valid", ReaderLayout::Fast, "3 7 2011\n", true, {2011, 3, 7}, open + fastAsk},
        {"slow valid", ReaderLayout::Slow, "3\n7\n2011\n", true, {2011, 3, 7}, open + slowAsk},
        {"impossible date", ReaderLayout::Fast, "2 29 2011\n2 29 2012\n", true, {2012, 2, 29},
         open + fastAsk + retry + fastAsk},
        {"letters", ReaderLayout::Slow, "3 x 2011\n3 8 2011\n", true, {2011, 3, 8},
         open + "The month is: The day is: " + retry + slowAsk},
        {"lone sign", ReaderLayout::Fast, "-\n3 9 2011\n", true, {2011, 3, 9},
         open + "The month is: " + retry + fastAsk},
        {"out of range", ReaderLayout::Fast, "3 7 99999999999 junk\n3 10 2011\n", true,
         {2011, 3, 10}, open + fastAsk + retry + fastAsk},
        {"end in the middle", ReaderLayout::Fast, "3 7", false, {}, open + fastAsk},
        {"end after refusal", ReaderLayout::Slow, "3 7 x", false, {}, open + slowAsk},
        {"end at once", ReaderLayout::Slow, "", false, {}, open + "The month is: "},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        Date date;
        EXPECT_EQ(readFromConsole(date, c.layout, in, out), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(date, c.date) << c.name;
        }
        EXPECT_EQ(out.str(), c.output) << c.name;
    }
}

}  // namespace
