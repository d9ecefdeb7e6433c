#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "study/cli/Cores.h"
#include "study/report/Plots.h"
#include "study/sampling/Keys.h"
#include "study/sampling/Measurement.h"

// The command line, read and checked before any work starts: every figure
// strictly, the output files' names and the memory the sizes need. A bad
// argument throws Failure with a one-line message.
struct Settings {
    std::vector<std::int64_t> sizes;  // ascending, no repeats
    std::int64_t trees = 200;
    std::uint64_t seed = 0;
    unsigned threads = 1;  // per rank of a job
    std::string csv;   // empty: none
    std::string plot;  // empty: none
    PlotFormat plotFormat = PlotFormat::Svg;
    std::string distribution;  // empty: none
    PlotFormat distributionFormat = PlotFormat::Svg;
    std::vector<std::int64_t> show;  // sizes for the distribution plot, at most 4
    std::string offsetPlot;  // empty: none
    PlotFormat offsetPlotFormat = PlotFormat::Svg;
    Keys keys = Keys::Dates;
    Method method = Method::Passes;
    bool noLaw = false;
    bool quiet = false;
    bool verify = false;  // build every tree by insertion too, not only each row's first
    // The slow height's cost, measured on the trees of the rows up to costMax.
    bool cost = false;
    std::int64_t costMax = 2000;
    std::string costPlot;  // empty: none
    PlotFormat costPlotFormat = PlotFormat::Svg;
    std::int64_t predictSlowE = 0;  // 0: no prediction asked for
};

// The settings, or nothing when --help was asked for (the help is then
// written to standard output). The job's ranks on this host share its
// memory, and its cores as `host` says.
std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host = {});
