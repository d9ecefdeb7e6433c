#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The dates the programs' randomize makes: year from 0 to 32767, month 1 to
// 12, a day that fits its month, 29 February only in leap years (year 0
// counts as one), each figure a 15-bit draw taken modulo its range.

namespace check {

bool isRandomDate(std::int64_t year, std::int64_t month, std::int64_t day);

// The chance that two random dates are the same date.
double coincidence();

// What D lists after T with `count` dates in each batch, by randomize's
// law: a date of chance p is listed when the insertions drew it and no
// removal did, with chance q = (1 - (1 - p)^count) (1 - p)^count. By cell,
// the expected number of listed dates and its variance, the dates taken as
// independent (the sum of q (1 - q)).
struct Cells {
    std::vector<double> expected, variance;
};
struct ListedLaw {
    double total = 0;
    double variance = 0;  // of the total
    Cells byYear;         // years 0 to 32767
    Cells byMonth;        // months 1 to 12 at 0 to 11
    Cells byDay;          // at dayCell(month, day)
    double leapDays = 0;  // 29 February
};

// Counts against their cells' shape: each expected number scaled so that
// they add up to the counts' total (how many T leaves is a test of its
// own), the sum of (count - expected)^2 / variance, a chi-square on one
// degree of freedom fewer than cells, and its p-value.
struct CellsFit {
    double chiSquare = 0;
    int degreesOfFreedom = 0;
    double pValue = 0;
};
CellsFit cellsFit(const std::vector<std::int64_t>& counts, const Cells& cells);
ListedLaw listedLaw(int count);
std::size_t dayCell(std::int64_t month, std::int64_t day);

}  // namespace check
