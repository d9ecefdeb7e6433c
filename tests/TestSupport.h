#pragma once

#include <ostream>

#include "dates/Date.h"

// Lets GoogleTest show dates as the programs do.
inline void PrintTo(const Date& date, std::ostream* out) {
    *out << date.month << '/' << date.day << '/' << date.year;
}
