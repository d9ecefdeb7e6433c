#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "study/report/Rows.h"

// The rows as the table printed to standard output, and as CSV.

// One line per row after a header. The cost columns are there when some
// row has cost figures.
void writeTable(std::ostream& out, const std::vector<Row>& rows);

// The same figures as CSV with a header line; empty cells where a figure is
// not defined. The cost columns, before the seed, as in the table.
void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed);
