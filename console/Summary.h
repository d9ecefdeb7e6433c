#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <span>

// The heights of the 200 trees of one experiment, tree number i at index i.
using Heights = std::array<int, 200>;

// How many of the heights, from the first, the slow program's summary covers.
inline constexpr std::size_t slowSummaryTrees = 20;

enum class Bounds { Strict, Inclusive };

// Mean, population standard deviation and the number of heights within two
// and three deviations of the mean. Sums run in index order in double
// precision; 2·sd is sd + sd and 3·sd is sd × 3, as the reports have always
// computed them, so the figures match to the last digit.
struct Summary {
    double mean;
    double sd;
    double within2;
    double within3;
};

Summary summarize(std::span<const int> heights, Bounds bounds);

// Fast program: all 200 heights, strict bands, fractions, no labels.
void writeFastSummary(std::ostream& out, const Heights& heights);
// Slow program: the first slowSummaryTrees heights, inclusive bands, labelled percentages.
void writeSlowSummary(std::ostream& out, const Heights& heights);
