#pragma once

#include <string>

#include "study/run/OutputFile.h"

namespace study {

// Runs gnuplot (found on PATH, started without a shell) on `script`, with
// its output going to `output` and its messages read back. Returns an empty
// string on success, or why the plot was not drawn in one line.
std::string runGnuplot(const std::string& script, OutputFile& output);

}  // namespace study
