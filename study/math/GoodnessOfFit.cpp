/*
 * Groups heights into cells by the counts the law expects, then sums the squared distance between
 * observed and expected counts and turns it into a p-value. The cells depend on the law and the
 * number of trees, not on the heights observed.
 */
#include "study/math/GoodnessOfFit.h"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <numeric>

namespace study {

namespace {

constexpr double leastExpected = 5;

}  // namespace

std::vector<std::size_t> pooledCells(const std::vector<double>& mass, double trees) {
    std::vector<std::size_t> lowest;
    double open = 0;  // expected count of the cell being filled
    for (std::size_t h = 0; h < mass.size(); ++h) {
        if (lowest.empty() || open >= leastExpected) {
            lowest.push_back(h);
            open = 0;
        }
        open += trees * mass[h];
    }
    // Dropping the start of a short last cell merges it into the one before. Expected counts 2, 4,
    // 90, 4 open cells at 0, 2 and 3; the last holds only 4, leaving 0 and 2.
    if (lowest.size() > 1 && open < leastExpected) {
        lowest.pop_back();
    }
    if (!lowest.empty()) {
        lowest.front() = 0;
    }
    return lowest;
}

std::optional<GoodnessOfFit> chiSquareTest(const std::vector<std::int64_t>& counts,
                                           const std::vector<double>& mass) {
    const auto trees = static_cast<double>(std::accumulate(counts.begin(), counts.end(), std::int64_t{0}));
    const std::vector<std::size_t> lowest = pooledCells(mass, trees);
    if (lowest.size() < 2) {
        return std::nullopt;
    }
    // Cell of each height: the last whose lowest height is not above it.
    const auto cellOf = [&](std::size_t h) {
        return static_cast<std::size_t>(std::upper_bound(lowest.begin(), lowest.end(), h) - lowest.begin()) - 1;
    };
    std::vector<double> observed(lowest.size(), 0);
    std::vector<double> expected(lowest.size(), 0);
    for (std::size_t h = 0; h < counts.size(); ++h) {
        observed[cellOf(h)] += static_cast<double>(counts[h]);
    }
    for (std::size_t h = 0; h < mass.size(); ++h) {
        expected[cellOf(h)] += trees * mass[h];
    }
    GoodnessOfFit fit;
    for (std::size_t i = 0; i < lowest.size(); ++i) {
        const double d = observed[i] - expected[i];
        // No division by zero: with two cells or more, each expects about 5 trees or more.
        fit.chiSquare += d * d / expected[i];
    }
    fit.degreesOfFreedom = static_cast<int>(lowest.size()) - 1;
    fit.pValue = boost::math::gamma_q(fit.degreesOfFreedom / 2.0, fit.chiSquare / 2);
    return fit;
}

}  // namespace study
