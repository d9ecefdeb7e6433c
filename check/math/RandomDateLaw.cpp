#include "check/math/RandomDateLaw.h"

namespace {

constexpr int draws = 32768;  // each draw is uniform on 0..32767
constexpr int daysIn[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap(std::int64_t year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::int64_t lengthOf(std::int64_t month, std::int64_t year) {
    return month == 2 && leap(year) ? 29 : daysIn[month];
}

// The chance that a draw taken modulo `range` gives `value`.
double chanceOf(int value, int range) {
    const int hits = draws / range + (value < draws % range ? 1 : 0);
    return static_cast<double>(hits) / draws;
}

}  // namespace

bool isRandomDate(std::int64_t year, std::int64_t month, std::int64_t day) {
    return year >= 0 && year < draws && month >= 1 && month <= 12 && day >= 1 && day <= lengthOf(month, year);
}

double coincidence() {
    // Sum over dates of P(date)^2, a year's share being 1/32768.
    double sum = 0;
    for (int year = 0; year < draws; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const double pMonth = chanceOf(month - 1, 12);
            const auto length = static_cast<int>(lengthOf(month, year));
            for (int day = 0; day < length; ++day) {
                const double p = pMonth * chanceOf(day, length) / draws;
                sum += p * p;
            }
        }
    }
    return sum;
}
