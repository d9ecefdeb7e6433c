/*
 * Holds the calendar rules and the written form of a date. Validation rests on the month's length,
 * which in turn rests on the leap-year rule.
 */
#include "dates/Date.h"

#include <ostream>

bool isLeapYear(std::int32_t year) {
    // 2000 passes by the first test, 2024 by the second; 1900 fails both.
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::int32_t monthLength(std::int32_t month, std::int32_t year) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12:
            return 31;
        case 4: case 6: case 9: case 11:
            return 30;
        case 2:
            return isLeapYear(year) ? 29 : 28;
        default:
            // Length 0 lets no day pass in isValidDate, so month 13 needs no test there.
            return 0;
    }
}

bool isValidDate(std::int32_t month, std::int32_t day, std::int32_t year) {
    if (year == 0) {
        return false;
    }
    // One unsigned comparison rejects zero and negative days as well.
    return static_cast<std::uint32_t>(day) - 1U < static_cast<std::uint32_t>(monthLength(month, year));
}

void writeToConsole(const Date& date, std::ostream& out) {
    out << date.month << '/' << date.day << '/' << date.year << std::endl;
}
