#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace study {

// Pearson's chi-square test of measured heights against the exact law.
// Heights are pooled into cells from the lowest up, each closed once its
// expected count reaches 5, and a last cell short of 5 joins the one before;
// the first cell takes every height below it and the last every height
// above, so heights the law gives no mass still count.

struct GoodnessOfFit {
    double chiSquare = 0;
    int degreesOfFreedom = 0;  // cells - 1
    double pValue = 0;         // P(chi-square with these degrees >= chiSquare)
};

// counts[h]: trees of height h; mass[h]: P(H = h). Nothing when fewer than
// two cells can be formed (a law of one height, or too few trees).
std::optional<GoodnessOfFit> chiSquareTest(const std::vector<std::int64_t>& counts,
                                           const std::vector<double>& mass);

// The cells' lowest heights, in order: cell i holds heights from
// lowest[i] up to lowest[i+1] - 1 (the first from 0, the last without end).
std::vector<std::size_t> pooledCells(const std::vector<double>& mass, double trees);

}  // namespace study
