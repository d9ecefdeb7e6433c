#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

// A calendar date as the user types it, its calendar rule, its order and
// how the programs write it. Any three integers can be held: random dates
// may carry year 0, which isValidDate rejects.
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

// month/day/year and a line break, e.g. "3/7/2011" or "1/1/-5".
void writeToConsole(const Date& date, std::ostream& out);
