#pragma once

#include "study/report/Plots.h"

namespace study {

// Refuses (Failure, saying why in a few words) a file open on `fd` that
// does not hold a whole plot in `format`: a PNG that libpng decodes to its
// last row and that ends with its IEND chunk, an SVG that expat parses to
// the end of its <svg> element. gnuplot ends with status 0 when its writes
// fail (a full disk), leaving a plot cut short.
void checkWholePlot(int fd, PlotFormat format);

}  // namespace study
