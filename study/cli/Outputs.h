#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "study/report/Plots.h"
#include "study/report/Table.h"

namespace study {

// The files a run can write, one entry each: its option, the kinds of file
// it takes, what it asks of the run and its writer. Adding an output is
// adding an entry to the table.

// What the outputs are written from, on rank 0 once every tree is measured.
struct Report {
    const std::vector<Row>& rows;
    const HeightLawTable& laws;
    const std::vector<double>& exactCosts;  // [n] = E[C_n], up to the last cost row
    std::vector<ShownSize> shown;           // the distribution's sizes
    RunLabel run;
    PlotFrame frame;  // its format is each plot's own
};

// The points of the exact law an output draws beyond the rows' own.
enum class LawCurve {
    None,
    Sizes,     // along a curve over the rows' sizes
    CostRows,  // along a curve over the rows whose cost is measured
};

struct OutputKind {
    const char* option;  // "--csv"
    const char* help;
    void (*write)(std::ostream& out, const Report& report, PlotFormat format);
    bool drawn = false;      // a gnuplot script drawn to .svg or .png; otherwise the text is the file
    bool needsCost = false;  // asking for it measures the slow height's cost
    // "-" writes it alone to standard output, the table going to standard error.
    bool toStandardOutput = false;
    LawCurve curve = LawCurve::None;
};

// The outputs, in the order they are written.
std::span<const OutputKind> outputKinds();

// One output asked for on the command line.
struct OutputRequest {
    const OutputKind* kind;
    std::string file;
    PlotFormat format = PlotFormat::Svg;  // of a drawn one, by the file's extension
};

// The format a drawn output's `file` asks for by its extension; fails
// (Failure) for any but .svg and .png.
PlotFormat plotFormat(const OutputKind& kind, const std::string& file);

}  // namespace study
