#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "study/report/Rows.h"

namespace study {

// The rows as the table printed to standard output, and as CSV.

// One line per row after a header. The cost columns are there when some
// row has cost figures.
void writeTable(std::ostream& out, const std::vector<Row>& rows);

// What every CSV row says of the run that measured it.
struct RunLabel {
    std::uint64_t seed = 0;
    Keys keys = Keys::Dates;
    Method method = Method::Passes;
    std::string version;  // of the tool that measured
};

// The same figures as CSV with a header line; empty cells where a figure is
// not defined. The cost columns, before the seed, as in the table; the
// run's key model, method and version last, after the seed, so that the
// columns before them keep their places.
void writeCsv(std::ostream& out, const std::vector<Row>& rows, const RunLabel& run);

}  // namespace study
