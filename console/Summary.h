#pragma once

// E's summary of its heights: the figures, and each program's form of them.

#include <array>
#include <cstddef>
#include <iosfwd>
#include <span>

// How many random trees E builds; their heights, tree number i at index i.
inline constexpr std::size_t experimentTrees = 200;
using Heights = std::array<int, experimentTrees>;

enum class Bounds { Strict, Inclusive };
enum class Share { Fraction, Percentage };
enum class SummaryLayout {
    Bare,      // four figures, a line each, the last without a line break
    Labelled,  // the heights covered, a line each, then a heading and a labelled line a figure
};

// One program's summary of E's heights: which it covers, how it counts the
// bands and how it writes them.
struct SummaryForm {
    std::size_t trees;     // how many of the heights it covers, from the first
    Bounds bounds;         // of the bands within two and three deviations
    Share share;           // each band's count over `trees`, as a fraction or a percentage
    SummaryLayout layout;
};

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

// E's summary of `heights` in `form`. Reals go out in the stream's default
// notation with 6 significant digits.
void writeSummary(std::ostream& out, const Heights& heights, const SummaryForm& form);
