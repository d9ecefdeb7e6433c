/*
 * Works out exactly how dates drawn by remainder are distributed, and measures observed counts
 * against that. The chance of each month and day comes from chanceOf, and a year's chance is
 * 1/32768. listedLaw adds these up into expected numbers and variances by year, month and day,
 * which cellsFit then compares with counts held in the same cell order.
 */
#include "check/math/RandomDateLaw.h"

#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <utility>

namespace check {
namespace {

constexpr int draws = 32768;  // each draw is uniform on 0..32767
constexpr int daysIn[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap(std::int64_t year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// The month indexes daysIn directly, so it must already be 1 to 12; isRandomDate tests it before
// calling here.
std::int64_t lengthOf(std::int64_t month, std::int64_t year) {
    return month == 2 && leap(year) ? 29 : daysIn[month];
}

// The chance that a draw taken modulo `range` gives `value`.
double chanceOf(int value, int range) {
    // The first draws % range values get one extra hit: for range 12, 32768 = 12 * 2730 + 8, so
    // values 0 to 7 have 2731 hits and 8 to 11 have 2730.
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

std::size_t dayCell(std::int64_t month, std::int64_t day) {
    // Every month takes 31 cells, so 1 February is cell 31 and 31 December cell 371; cells for
    // days a month lacks stay at zero.
    return static_cast<std::size_t>((month - 1) * 31 + day - 1);
}

ListedLaw listedLaw(int count) {
    ListedLaw law;
    for (auto [cells, size] : {std::pair{&law.byYear, draws}, {&law.byMonth, 12}, {&law.byDay, 12 * 31}}) {
        cells->expected.assign(static_cast<std::size_t>(size), 0);
        cells->variance.assign(static_cast<std::size_t>(size), 0);
    }
    // A year's dates depend only on whether it is a leap year.
    int years[2] = {0, 0};
    for (int year = 0; year < draws; ++year) {
        ++years[leap(year) ? 1 : 0];
    }
    double perYear[2] = {0, 0}, perYearVariance[2] = {0, 0};
    for (int isLeap = 0; isLeap < 2; ++isLeap) {
        // One pass over a year of each kind stands for all 32768, each date weighted by the number
        // of such years.
        const double share = years[isLeap];
        for (int month = 1; month <= 12; ++month) {
            const int length = month == 2 && isLeap == 1 ? 29 : daysIn[month];
            for (int day = 1; day <= length; ++day) {
                const double p = chanceOf(month - 1, 12) * chanceOf(day - 1, length) / draws;
                // The chance that none of `count` draws gives this date.
                const double missed = std::pow(1 - p, count);
                const double q = (1 - missed) * missed;
                perYear[isLeap] += q;
                perYearVariance[isLeap] += q * (1 - q);
                law.byMonth.expected[static_cast<std::size_t>(month - 1)] += share * q;
                law.byMonth.variance[static_cast<std::size_t>(month - 1)] += share * q * (1 - q);
                law.byDay.expected[dayCell(month, day)] += share * q;
                law.byDay.variance[dayCell(month, day)] += share * q * (1 - q);
                law.total += share * q;
                law.variance += share * q * (1 - q);
                law.leapDays += month == 2 && day == 29 ? share * q : 0;
            }
        }
    }
    for (int year = 0; year < draws; ++year) {
        law.byYear.expected[static_cast<std::size_t>(year)] = perYear[leap(year) ? 1 : 0];
        law.byYear.variance[static_cast<std::size_t>(year)] = perYearVariance[leap(year) ? 1 : 0];
    }
    return law;
}

CellsFit cellsFit(const std::vector<std::int64_t>& counts, const Cells& cells) {
    CellsFit fit;
    double seen = 0, due = 0;
    for (std::size_t i = 0; i < cells.expected.size(); ++i) {
        seen += static_cast<double>(i < counts.size() ? counts[i] : 0);
        due += cells.expected[i];
    }
    // Counts adding up to 90 where 100 were due scale every expected number by 0.9, leaving only
    // the shape to compare.
    const double scale = due > 0 ? seen / due : 1;
    // Starts at -1 because the scaling uses up one degree of freedom.
    fit.degreesOfFreedom = -1;
    for (std::size_t i = 0; i < cells.expected.size(); ++i) {
        if (cells.variance[i] <= 0) {
            continue;  // a cell no date can fall in (day 31 of April)
        }
        const double off = static_cast<double>(i < counts.size() ? counts[i] : 0) - scale * cells.expected[i];
        fit.chiSquare += off * off / cells.variance[i];
        ++fit.degreesOfFreedom;
    }
    // The upper tail of the chi-square distribution: a small value means a poor fit.
    fit.pValue = boost::math::gamma_q(fit.degreesOfFreedom / 2.0, fit.chiSquare / 2);
    return fit;
}

}  // namespace check
