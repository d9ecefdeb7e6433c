/*
 * Turns the rows and exact laws of a run into gnuplot scripts on a stream. Each writer sets up the
 * axes first, then writes its data as named datablocks, and last a single plot command that refers
 * to them by name. An optional curve gets its datablock and its part of the plot command under the
 * same condition, so the command names no block that was not written. lawSizesWanted comes before
 * all this: it picks the sizes at which the laws must be computed for the curves drawn here.
 */
#include "study/report/Plots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "study/math/Asymptote.h"
#include "study/math/SizeGrid.h"
#include "study/report/Format.h"
#include "study/report/Words.h"

namespace study {

namespace {

std::string terminalLine(PlotFormat format) {
    switch (format) {
        case PlotFormat::Svg:
            return "set terminal svg size 900,560 dynamic font 'Sans,12' background rgb 'white'\n";
        case PlotFormat::Png:
            return "set terminal pngcairo size 900,560 font 'Sans,11' background rgb 'white'\n";
    }
    return {};
}

// The opening of every script: its encoding, terminal and title.
void writeOpening(std::ostream& out, const PlotFrame& frame, const char* title) {
    // The encoding comes before any text, since titles and labels hold UTF-8 characters such as α
    // and ±.
    out << "set encoding utf8\n" << terminalLine(frame.format);
    out << "set title '" << title << ": " << frame.run << "'\n";
}

// The y axis of a plot against n on a log axis, and the sizes its x axis
// spans (a little wider than smallest..largest on the plot).
struct SizeAxes {
    const char* yLabel;
    bool logY;
    std::int64_t smallest;
    std::int64_t largest;
};

void writeSizeAxes(std::ostream& out, const PlotFrame& frame, const char* title, const SizeAxes& axes) {
    writeOpening(out, frame, title);
    // The x margins are factors because the axis is logarithmic: sizes 10 to 1000 give the range
    // 6.66667 to 1500, and a single size still gets a range of some width. The power-of-ten format
    // goes on y only when y is logarithmic too.
    out << "set xlabel 'n (" << wordsFor(frame.keys).perTree << ")'\n"
        << "set ylabel '" << axes.yLabel << "'\n"
        << (axes.logY ? "set logscale xy\n" : "set logscale x\n")
        << "set format x '10^{%L}'\n"
        << (axes.logY ? "set format y '10^{%L}'\n" : "")
        << "set grid\n"
        << "set key top left\n"
        << format("set xrange [%.6g:%.6g]\n", static_cast<double>(axes.smallest) / 1.5,
                  static_cast<double>(axes.largest) * 1.5);
}

// The smallest and largest size of the rows (of those with cost figures
// only, with `costRows`); 1 and 1 without any.
std::pair<std::int64_t, std::int64_t> sizeRange(const std::vector<Row>& rows, bool costRows) {
    // The smallest starts at the type's maximum so that the first row replaces it. If no row
    // counts, it is still there at the end, and the min in the return brings it down to 1.
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    std::int64_t largest = 1;
    for (const Row& row : rows) {
        if (!costRows || row.cost) {
            smallest = std::min(smallest, row.size);
            largest = std::max(largest, row.size);
        }
    }
    return {std::min(smallest, largest), largest};
}

// The sizes of the rows with cost figures.
std::vector<std::int64_t> costRowSizes(const std::vector<Row>& rows) {
    std::vector<std::int64_t> sizes;
    for (const Row& row : rows) {
        if (row.cost) {
            sizes.push_back(row.size);
        }
    }
    return sizes;
}

// The points of a curve over `sizes` (ascending), the sizes included.
std::vector<std::int64_t> curveOver(const std::vector<std::int64_t>& sizes) {
    // The guard is needed because front and back of an empty vector are undefined. The sizes also
    // go in as extras, so the curve has a point at each of them and not only at the grid's steps;
    // a single size gives a curve of one point.
    return sizes.empty() ? sizes : curveSizes(sizes.front(), sizes.back(), sizes);
}

// (n, value) pairs as a named datablock.
void writePoints(std::ostream& out, const char* name, const std::vector<std::pair<std::int64_t, double>>& points) {
    // The name carries its own `$`, and the EOD after the points must stand alone on its line to
    // end the block.
    out << name << " << EOD\n";
    for (const auto& [n, value] : points) {
        out << n << ' ' << csvNumber(value) << '\n';
    }
    out << "EOD\n";
}

// The share of the trees at each height they reach, as a named datablock.
void writeShares(std::ostream& out, const std::string& name, const HeightCounts& counts) {
    // Counts {0, 0, 1, 3} make 4 trees and the lines "2 0.25" and "3 0.75". Without trees no count
    // is above 0, so the division by zero is never reached.
    double trees = 0;
    for (const std::int64_t c : counts) {
        trees += static_cast<double>(c);
    }
    out << name << " << EOD\n";
    for (std::size_t h = 0; h < counts.size(); ++h) {
        if (counts[h] > 0) {
            out << h << ' ' << csvNumber(static_cast<double>(counts[h]) / trees) << '\n';
        }
    }
    out << "EOD\n";
}

// The exact P(H_n = h) as a named datablock.
void writeMass(std::ostream& out, const std::string& name, const HeightLaw& law) {
    out << name << " << EOD\n";
    for (std::size_t h = 0; h < law.mass.size(); ++h) {
        // Heights with less than a thousandth of a point's height would
        // only crowd the axis.
        if (law.mass[h] >= 1e-6) {
            out << h << ' ' << csvNumber(law.mass[h]) << '\n';
        }
    }
    out << "EOD\n";
}

}  // namespace

std::vector<std::int64_t> lawSizesWanted(const std::vector<std::int64_t>& sizes, bool heightPlot,
                                         const std::vector<std::int64_t>& costPlotSizes) {
    std::vector<std::int64_t> wanted;
    for (const std::int64_t n : sizes) {
        // Sizes beyond the limit go before the curve is built, so the height plot's exact line
        // ends at the largest size within reach.
        if (n <= exactLawLimit) {
            wanted.push_back(n);
        }
    }
    if (heightPlot) {
        // curveOver takes its ends from front and back, so `sizes` must be ascending. Its result
        // contains the sizes given, so replacing `wanted` loses none.
        wanted = curveOver(wanted);
    }
    // Here the curve is built over all the cost sizes and cut afterwards. Cutting first would move
    // the grid's points, and writeCostPlotScript, which builds the same uncut curve from its cost
    // rows, would not find laws at most of them.
    for (const std::int64_t n : curveOver(costPlotSizes)) {
        if (n <= exactLawLimit) {
            wanted.push_back(n);
        }
    }
    // The two lists overlap, and unique drops only neighbouring repeats, so the sort has to come
    // first.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    return wanted;
}

void writePlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                     const HeightLawTable& laws) {
    std::vector<std::pair<std::int64_t, double>> exactMeans;
    for (std::size_t i = 0; i < laws.sizes.size(); ++i) {
        // laws.sizes and laws.laws run in parallel: entry i of one belongs to entry i of the
        // other.
        exactMeans.emplace_back(laws.sizes[i], static_cast<double>(laws.laws[i].moments.mean));
    }
    const auto [smallest, largest] = sizeRange(rows, false);
    writeSizeAxes(out, frame, "Heights of random binary search trees", {"height (nodes)", false, smallest, largest});

    std::vector<std::int64_t> sizes;
    for (const Row& row : rows) {
        sizes.push_back(row.size);
    }
    out << "$measured << EOD\n";
    for (const Row& row : rows) {
        out << row.size << ' ' << csvNumber(row.mean) << ' ' << csvNumber(row.sd) << '\n';
    }
    out << "EOD\n";
    const bool haveExact = !exactMeans.empty();
    if (haveExact) {
        writePoints(out, "$exact", exactMeans);
    }
    // The asymptote contains ln ln n, which has no finite value at n = 1, so its curve starts at 2
    // and is left out when no row reaches that.
    const bool haveAsymptote = largest >= 2;
    if (haveAsymptote) {
        out << "$asymptote << EOD\n";
        // With the rows' sizes as extras the curve has a point at each of them; curveSizes itself
        // drops a size 1, as it lies below the range.
        for (const std::int64_t n : curveSizes(std::max<std::int64_t>(smallest, 2), largest, sizes)) {
            out << n << ' ' << csvNumber(heightAsymptote(n)) << '\n';
        }
        out << "EOD\n";
    }
    out << "plot $measured using 1:2:3 with yerrorbars pointtype 7 pointsize 0.6 linecolor rgb '#1f5fa8'"
           " title 'measured mean ± 1 sd'";
    // Each further curve is joined by a comma, a backslash and a line break, which gnuplot reads
    // as one continued plot command.
    if (haveExact) {
        out << ", \\\n  $exact using 1:2 with lines linewidth 2 linecolor rgb '#c0392b' title 'exact E[H_n]'";
    }
    if (haveAsymptote) {
        out << ", \\\n  $asymptote using 1:2 with lines dashtype 2 linewidth 2 linecolor rgb '#2e8b57'"
               " title 'α ln n − β ln ln n'";
    }
    out << '\n';
}

void writeDistributionScript(std::ostream& out, const PlotFrame& frame, const std::vector<ShownSize>& shown) {
    static const char* const colours[] = {"#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad"};
    writeOpening(out, frame, "Share of the trees at each height");
    // Bars of several sizes can fall on the same height; the transparent fill keeps those behind
    // visible. The y range is fixed at 0 below and left to gnuplot above.
    out << "set xlabel 'height (nodes)'\n"
        << "set ylabel 'share of the trees'\n"
        << "set grid\n"
        << "set key top right\n"
        << "set style fill transparent solid 0.45 noborder\n"
        << "set boxwidth 0.8\n"
        << "set yrange [0:*]\n";
    // The plot command is collected here while the datablocks go straight to the stream, since it
    // must follow all of them.
    std::string plot;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The colours repeat after four sizes: the fifth, i = 4, is drawn in the first again. A
        // size's bars and exact points share one colour, and the index in their block names keeps
        // sizes apart.
        const std::string colour = colours[i % std::size(colours)];
        const std::string name = std::to_string(i);
        writeShares(out, "$measured" + name, *shown[i].counts);
        plot += std::string(plot.empty() ? "plot " : ", \\\n  ") + "$measured" + name +
                " using 1:2 with boxes linecolor rgb '" + colour + "' title 'n = " + std::to_string(shown[i].size) +
                ", measured'";
        if (shown[i].law != nullptr) {
            writeMass(out, "$exact" + name, *shown[i].law);
            plot += ", \\\n  $exact" + name + " using 1:2 with points pointtype 7 pointsize 0.8 linecolor rgb '" +
                    colour + "' title 'exact P(H_n = h)'";
        }
    }
    // With nothing to show `plot` is still empty, and only a blank line is written.
    out << plot << '\n';
}

std::vector<ShownSize> shownSizes(const std::vector<std::int64_t>& shown, const std::vector<std::int64_t>& sizes,
                                  const Measurement& measurement, const HeightLawTable& laws) {
    std::vector<ShownSize> sizesShown;
    for (const std::int64_t n : shown) {
        // The binary search needs `sizes` ascending and n among them; for another n it would give
        // the row of the next larger size, or an index past the end.
        const auto row = static_cast<std::size_t>(std::lower_bound(sizes.begin(), sizes.end(), n) - sizes.begin());
        // The counts are pointed to, not copied, so the measurement must outlive the result and
        // keep its counts in place.
        sizesShown.push_back({n, &measurement.counts[row], laws.at(n)});
    }
    return sizesShown;
}

void writeCostPlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                         const std::vector<double>& exactCosts, const HeightLawTable& laws) {
    std::vector<std::pair<std::int64_t, double>> exactCurve;
    std::vector<std::pair<std::int64_t, double>> heightPowers;
    for (const std::int64_t n : curveOver(costRowSizes(rows))) {
        // exactCosts is indexed by the size itself, so it must reach the largest cost row.
        exactCurve.emplace_back(n, exactCosts[static_cast<std::size_t>(n)]);
        if (const HeightLaw* law = laws.at(n)) {
            // This is 2 to the mean height, not the mean of 2 to the height: a mean of 10 gives
            // 1024. Sizes without a law are skipped, so this curve may be shorter than the exact
            // one, or missing.
            heightPowers.emplace_back(n, std::exp2(static_cast<double>(law->moments.mean)));
        }
    }
    const auto [smallest, largest] = sizeRange(rows, true);
    writeSizeAxes(out, frame, "Evaluations of the slow height on random trees",
                  {"evaluations per tree", true, smallest, largest});
    out << "$measured << EOD\n";
    for (const Row& row : rows) {
        if (row.cost) {
            out << row.size << ' ' << csvNumber(row.cost->mean) << ' ' << csvNumber(row.cost->se) << '\n';
        }
    }
    out << "EOD\n";
    std::string plot =
        "plot $measured using 1:2:3 with yerrorbars pointtype 7 pointsize 0.6 linecolor rgb '#1f5fa8'"
        " title 'measured mean ± 1 standard error'";
    if (!exactCurve.empty()) {
        writePoints(out, "$exact", exactCurve);
        plot += ", \\\n  $exact using 1:2 with lines linewidth 2 linecolor rgb '#c0392b' title 'exact E[C_n]'";
    }
    if (!heightPowers.empty()) {
        writePoints(out, "$height", heightPowers);
        plot += ", \\\n  $height using 1:2 with lines dashtype 2 linewidth 2 linecolor rgb '#2e8b57'"
                " title '2^{E[H_n]}'";
    }
    out << plot << '\n';
}

void writeOffsetPlotScript(std::ostream& out, const PlotFrame& frame, const std::vector<Row>& rows,
                           const HeightLawTable& laws) {
    // The axis starts at 2 at the lowest, like the offsets. Should the only size be 1, the range
    // is still in order, from 2 / 1.5 = 1.33 to 1.5.
    const auto [smallest, largest] = sizeRange(rows, false);
    writeSizeAxes(out, frame, "Mean height less the asymptote",
                  {"mean height − (α ln n − β ln ln n)", false, std::max<std::int64_t>(smallest, 2), largest});
    // The offsets fall with n from the top left: the key goes where they are not.
    out << "set key top right\n";
    out << "$measured << EOD\n";
    for (const Row& row : rows) {
        if (!std::isnan(row.offset)) {
            // One tree has no standard error. csvNumber would write NaN as nothing and leave the
            // line a column short, so the bar gets length 0 instead.
            out << row.size << ' ' << csvNumber(row.offset) << ' ' << csvNumber(std::isnan(row.se) ? 0 : 1.96 * row.se)
                << '\n';
        }
    }
    out << "EOD\n";
    std::string plot =
        "plot $measured using 1:2:3 with yerrorbars pointtype 7 pointsize 0.6 linecolor rgb '#1f5fa8'"
        " title 'measured mean − asymptote, 95% interval'";
    std::vector<std::pair<std::int64_t, double>> exactOffsets;
    for (std::size_t i = 0; i < laws.sizes.size(); ++i) {
        // Laws may include size 1, which has no finite asymptote to subtract.
        if (laws.sizes[i] >= 2) {
            exactOffsets.emplace_back(laws.sizes[i],
                                      static_cast<double>(laws.laws[i].moments.mean) - heightAsymptote(laws.sizes[i]));
        }
    }
    if (!exactOffsets.empty()) {
        writePoints(out, "$exact", exactOffsets);
        plot += ", \\\n  $exact using 1:2 with lines linewidth 2 linecolor rgb '#c0392b' title 'exact E[H_n] − asymptote'";
    }
    out << plot << '\n';
}

}  // namespace study
