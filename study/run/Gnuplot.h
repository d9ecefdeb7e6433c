#pragma once

#include <optional>
#include <string>

#include "study/report/Plots.h"
#include "study/run/OutputFile.h"

namespace study {

// Runs gnuplot (found on PATH, started without a shell) on `script`, with
// its output going to `output` and its messages read back. Returns nothing
// when the plot is drawn, and whole in `format` where it can be read back
// (a file it replaces), else why not in one line.
std::optional<std::string> runGnuplot(const std::string& script, PlotFormat format, OutputFile& output);

}  // namespace study
