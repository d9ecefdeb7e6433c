#pragma once

#include <optional>
#include <string>

#include "study/report/Plots.h"

namespace study {

// Whether the file open on `fd` holds a whole plot in `format`: a PNG that
// libpng decodes to its last row and that ends with its IEND chunk, an SVG
// that expat parses to the end of its <svg> element. gnuplot ends with
// status 0 when its writes fail (a full disk), leaving a plot cut short.
// Nothing when whole, else why not in a few words.
std::optional<std::string> wholePlotProblem(int fd, PlotFormat format);

}  // namespace study
