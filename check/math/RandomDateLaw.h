#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The dates the programs' randomize makes: year from 0 to 32767, month 1 to
// 12, a day that fits its month, 29 February only in leap years (year 0
// counts as one), each figure a 15-bit draw taken modulo its range.

bool isRandomDate(std::int64_t year, std::int64_t month, std::int64_t day);

// The chance that two random dates are the same date.
double coincidence();

// What D lists after T with `count` dates in each batch, by randomize's
// law: a date of chance p is listed when the insertions drew it and no
// removal did, with chance (1 - (1 - p)^count) (1 - p)^count. Expected
// numbers of listed dates, by cell.
struct ListedLaw {
    double total = 0;
    double variance = 0;          // of the total, as if the dates were independent (an upper bound)
    std::vector<double> byYear;   // years 0 to 32767
    std::vector<double> byMonth;  // months 1 to 12 at 0 to 11
    std::vector<double> byDay;    // at dayCell(month, day)
    double leapDays = 0;          // 29 February
};
ListedLaw listedLaw(int count);
std::size_t dayCell(std::int64_t month, std::int64_t day);
