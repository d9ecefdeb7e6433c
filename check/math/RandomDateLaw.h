#pragma once

#include <cstdint>

// The dates the programs' randomize makes: year from 0 to 32767, month 1 to
// 12, a day that fits its month, 29 February only in leap years (year 0
// counts as one), each figure a 15-bit draw taken modulo its range.

bool isRandomDate(std::int64_t year, std::int64_t month, std::int64_t day);

// The chance that two random dates are the same date.
double coincidence();
