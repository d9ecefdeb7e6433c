#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "study/Study.h"

// gnuplot scripts for the two plots. Everything a script needs is inline
// (datablocks): no file name reaches it, and it draws on standard output.

enum class PlotFormat { Svg, Png };

// Sizes for a smooth curve from `lo` to `hi` on a log axis (300 steps),
// with `extra` sizes in that range added; ascending, no repeats.
std::vector<std::int64_t> curveSizes(std::int64_t lo, std::int64_t hi, const std::vector<std::int64_t>& extra);

// Mean height with 1 sd bars against n, the exact E[H_n] as a line through
// `exactMeans` (n, mean; ascending; may be empty) and the asymptote dashed.
void writePlotScript(std::ostream& out, const std::vector<Row>& rows,
                     const std::vector<std::pair<std::int64_t, double>>& exactMeans, PlotFormat terminal,
                     const std::string& title, const std::string& keysLabel);

struct ShownSize {
    std::int64_t size;
    const HeightCounts* counts;
    const HeightLaw* law;  // null: bars only
};

// For each shown size, the share of its trees of each height as bars and
// the exact P(H_n = h) as points, all on one height axis.
void writeDistributionScript(std::ostream& out, const std::vector<ShownSize>& shown, PlotFormat terminal,
                             const std::string& title);

// The slow height's measured mean cost with its standard error against n on
// log-log axes, the exact E[C_n] as a line through `exactCosts` and the
// pure-height reference 2^E[H_n] through `heightPowers` (either may be empty).
void writeCostPlotScript(std::ostream& out, const std::vector<Row>& rows,
                         const std::vector<std::pair<std::int64_t, double>>& exactCosts,
                         const std::vector<std::pair<std::int64_t, double>>& heightPowers, PlotFormat terminal,
                         const std::string& title, const std::string& keysLabel);
