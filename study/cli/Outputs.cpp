/*
 * Holds the table of output kinds and the writers its entries point to. The writers share one
 * signature, so a caller can run any entry without knowing its kind; each passes on the parts of
 * the Report that its output needs. Plot writers produce a gnuplot script as text, while the CSV
 * writer produces the file's own content.
 */
#include "study/cli/Outputs.h"

#include <array>
#include <filesystem>
#include <ostream>

#include "study/report/Table.h"
#include "study/math/Failure.h"

namespace study {

namespace {

// The format is left unnamed because it has no meaning for CSV; it is there to match
// OutputKind::write.
void writeCsvOutput(std::ostream& out, const Report& report, PlotFormat) {
    writeCsv(out, report.rows, report.run);
}

// The report's frame in the format of one plot.
PlotFrame frameIn(const Report& report, PlotFormat format) {
    // Works on a copy, since one report serves every plot of a run and one may be .svg and the
    // next .png.
    PlotFrame frame = report.frame;
    frame.format = format;
    return frame;
}

void writeHeightPlot(std::ostream& out, const Report& report, PlotFormat format) {
    writePlotScript(out, frameIn(report, format), report.rows, report.laws);
}

void writeDistributionPlot(std::ostream& out, const Report& report, PlotFormat format) {
    writeDistributionScript(out, frameIn(report, format), report.shown);
}

void writeCostPlot(std::ostream& out, const Report& report, PlotFormat format) {
    writeCostPlotScript(out, frameIn(report, format), report.rows, report.exactCosts, report.laws);
}

void writeOffsetPlot(std::ostream& out, const Report& report, PlotFormat format) {
    writeOffsetPlotScript(out, frameIn(report, format), report.rows, report.laws);
}

// Requests and option conversions keep pointers to these entries, so the table must live as long
// as the program. Members left out take the defaults of OutputKind. The size is fixed: a sixth
// entry does not compile until the 5 is raised.
const std::array<OutputKind, 5> kinds{{
    {.option = "--csv",
     .help = "Write the table as CSV to FILE; -: the CSV alone to standard output, the table to\nstandard error",
     .write = writeCsvOutput,
     .toStandardOutput = true},
    {.option = "--plot",
     .help = "Draw the plot to FILE, .svg or .png (needs gnuplot)",
     .write = writeHeightPlot,
     .drawn = true,
     .curve = LawCurve::Sizes},
    {.option = "--distribution",
     .help = "Draw the measured share of each height beside the exact law to FILE, .svg or .png",
     .write = writeDistributionPlot,
     .drawn = true},
    {.option = "--cost-plot",
     .help = "Draw the cost against n on log-log axes to FILE, .svg or .png (implies --cost)",
     .write = writeCostPlot,
     .drawn = true,
     .needsCost = true,
     .curve = LawCurve::CostRows},
    {.option = "--offset-plot",
     .help = "Draw mean - (alpha ln n - beta ln ln n) against n, with 95% intervals, to FILE, .svg or .png",
     .write = writeOffsetPlot,
     .drawn = true,
     .curve = LawCurve::Sizes},
}};

}  // namespace

std::span<const OutputKind> outputKinds() {
    return kinds;
}

PlotFormat plotFormat(const OutputKind& kind, const std::string& file) {
    // Only the last extension counts and its case matters: run.v2.png is a PNG, plot.SVG is
    // refused. A file named just .svg has no extension by the rules of std::filesystem and is
    // refused too.
    const std::string extension = std::filesystem::path(file).extension().string();
    if (extension == ".svg") {
        return PlotFormat::Svg;
    }
    if (extension == ".png") {
        return PlotFormat::Png;
    }
    fail(std::string(kind.option) + ": " + file + " must end in .svg or .png");
}

}  // namespace study
