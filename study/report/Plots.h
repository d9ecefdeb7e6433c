#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "study/math/HeightLaw.h"
#include "study/report/Rows.h"

namespace study {

// gnuplot scripts for the four plots. Everything a script needs is inline
// (datablocks): no file name reaches it, and it draws on standard output.

enum class PlotFormat { Svg, Png };

// What every plot of a run says about itself: each writer puts its own
// title before `run`, and labels its size axis by what the keys are.
struct PlotFrame {
    PlotFormat format = PlotFormat::Svg;
    std::string run;  // the run in a few words: "200 per size, seed 7"
    Keys keys = Keys::Dates;
};

// The sizes the report needs the exact law at: every one of `sizes` within
// its reach, with `heightPlot` the points of the exact curve of the height
// plot (and of the offset plot, which follows the same curve),
// and the points of the cost plot's 2^E[H_n] curve over `costPlotSizes`
// (empty without the cost plot). Ascending, no repeats.
std::vector<std::int64_t> lawSizesWanted(const std::vector<std::int64_t>& sizes, bool heightPlot,
                                         const std::vector<std::int64_t>& costPlotSizes);

// Mean height with 1 sd bars against n, the exact E[H_n] as a line through
// every size of `laws` (may be empty) and the asymptote dashed.
void writePlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                     const HeightLawTable& laws);

struct ShownSize {
    std::int64_t size;
    const HeightCounts* counts;
    const HeightLaw* law;  // null: bars only
};

// For each shown size, the share of its trees of each height as bars and
// the exact P(H_n = h) as points, all on one height axis.
void writeDistributionScript(std::ostream& out, const PlotFrame& frame, const std::vector<ShownSize>& shown);

// The shown sizes of a measurement of `sizes` (each shown size one of them).
std::vector<ShownSize> shownSizes(const std::vector<std::int64_t>& shown, const std::vector<std::int64_t>& sizes,
                                  const Measurement& measurement, const HeightLawTable& laws);

// The slow height's measured mean cost with its standard error against n on
// log-log axes, the exact E[C_n] (exactCosts[n], up to the last cost row) as
// a line along a curve over the cost rows, and the pure-height reference
// 2^E[H_n] along it where `laws` has the law.
void writeCostPlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                         const std::vector<double>& exactCosts, const HeightLawTable& laws);

// The mean's offset from the asymptote, mean - (alpha ln n - beta ln ln n),
// against n on a log axis: the exact E[H_n]'s as a line through every size
// of `laws` from 2 on, and each row's measured one with its 95% interval
// (1.96 standard errors).
void writeOffsetPlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                           const HeightLawTable& laws);

}  // namespace study
