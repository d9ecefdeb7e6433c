#pragma once

#include <string>

#include "study/report/Plots.h"
#include "study/run/OutputFile.h"

namespace study {

// Runs gnuplot (found on PATH, started without a shell) on `script`, with
// its output going to `output` and its messages read back. Returns once
// the plot is drawn, and whole in `format` where it can be read back (a
// file it replaces); else a Failure says why not in one line.
void runGnuplot(const std::string& script, PlotFormat format, OutputFile& output);

}  // namespace study
