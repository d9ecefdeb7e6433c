#pragma once

#include <cstdint>
#include <vector>

namespace study {

// Sizes spaced evenly on a log axis, rounded to integers.

// from * ratio^(i / steps) for i = 0, 1, ..., each rounded, while not above
// `to` (a grid that lands on `to` keeps it); ascending, repeats after
// rounding dropped. Needs 1 <= from <= to and ratio > 1.
std::vector<std::int64_t> logSpacedSizes(std::int64_t from, std::int64_t to, double ratio, int steps);

// `perDecade` sizes to a factor of ten from `from`, up to `to`.
std::vector<std::int64_t> sizesPerDecade(std::int64_t from, std::int64_t to, int perDecade);

// Sizes for a smooth curve from `lo` to `hi` (300 steps, both ends
// included) with the `extra` sizes in that range added; ascending, no
// repeats. Empty when lo > hi.
std::vector<std::int64_t> curveSizes(std::int64_t lo, std::int64_t hi, const std::vector<std::int64_t>& extra);

}  // namespace study
