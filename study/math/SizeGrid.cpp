/*
 * Builds ascending lists of distinct integer sizes spaced evenly on a log axis: one loop makes the
 * grid, and the other two functions choose its ratio and step count.
 */
#include "study/math/SizeGrid.h"

#include <algorithm>
#include <cmath>

namespace study {

std::vector<std::int64_t> logSpacedSizes(std::int64_t from, std::int64_t to, double ratio, int steps) {
    std::vector<std::int64_t> sizes;
    for (int i = 0;; ++i) {
        // Each size from `from` directly, so rounding does not accumulate.
        const double exact = static_cast<double>(from) * std::pow(ratio, static_cast<double>(i) / steps);
        // The slack keeps a last step that pow puts a hair above `to`; the clamp below then holds
        // the rounded size in range.
        if (exact > static_cast<double>(to) * (1 + 1e-12)) {
            break;
        }
        const auto size = std::clamp(static_cast<std::int64_t>(std::llround(exact)), from, to);
        if (sizes.empty() || sizes.back() != size) {
            sizes.push_back(size);
        }
    }
    return sizes;
}

std::vector<std::int64_t> sizesPerDecade(std::int64_t from, std::int64_t to, int perDecade) {
    return logSpacedSizes(from, to, 10.0, perDecade);
}

std::vector<std::int64_t> curveSizes(std::int64_t lo, std::int64_t hi, const std::vector<std::int64_t>& extra) {
    if (lo > hi) {
        return {};
    }
    // The grid's last step lands on hi.
    const double ratio = static_cast<double>(hi) / static_cast<double>(lo);
    // At ratio 1 the grid would never pass hi and its loop never end, so the ends are given
    // directly; equal ends merge below.
    std::vector<std::int64_t> points = ratio > 1 ? logSpacedSizes(lo, hi, ratio, 300) : std::vector{lo, hi};
    for (const std::int64_t n : extra) {
        if (n >= lo && n <= hi) {
            points.push_back(n);
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

}  // namespace study
