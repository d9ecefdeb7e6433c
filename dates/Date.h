#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <random>

// A calendar date as the user types it. Any three integers can be held:
// random dates may carry year 0, which isValidDate rejects.
struct Date {
    std::int32_t year = 2000;
    std::int32_t month = 1;
    std::int32_t day = 1;

    // Members compare in declaration order: year, then month, then day.
    friend auto operator<=>(const Date&, const Date&) = default;
};

// Gregorian rule; remainders truncate toward zero, so -4 and 0 are leap years.
bool isLeapYear(std::int32_t year);

// Note the argument order: month, day, year. Year 0 is never a date.
bool isValidDate(std::int32_t month, std::int32_t day, std::int32_t year);

// Days in the month, or 0 when the month is not 1..12.
std::int32_t monthLength(std::int32_t month, std::int32_t year);

// The engine behind every random date. A 64-bit LCG is cheap and its top 15
// bits are exactly uniform over the period, so 0..32767 needs no rejection.
using RandomEngine = std::linear_congruential_engine<std::uint64_t, 6364136223846793005ULL,
                                                     1442695040888963407ULL, 0ULL>;

// The run's single random source: uniform integers 0..32767.
// The program seeds it once from the clock; tests seed it to replay a run.
void seedRandom(std::uint64_t seed);
std::int32_t nextRandom();
// The same draw from an engine of the caller's, for independent streams.
std::int32_t nextRandom(RandomEngine& engine);

// Overwrites the date with exactly three draws: year, month, day. The day is
// a plain remainder of the month's length, without rejection sampling.
// The first form draws from the run's source, the second from `engine`.
void randomize(Date& date);
void randomize(Date& date, RandomEngine& engine);

enum class ReaderLayout { Fast, Slow };

// Asks for month, day and year until they form a valid date and leaves it in
// `date`. Returns false when input ends first; the date is then incomplete.
bool readFromConsole(Date& date, ReaderLayout layout, std::istream& in, std::ostream& out);

// month/day/year and a line break, e.g. "3/7/2011" or "1/1/-5".
void writeToConsole(const Date& date, std::ostream& out);
