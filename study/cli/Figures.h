#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace study {

// Figures of the command line, read strictly: decimal digits with an
// optional sign and power of ten (1e6, 25e4), each broken rule named.
// CLI11 would wrap a negative seed, take a number past the 64-bit range as
// the largest one, and read 0x10 as 16.

// A whole number from `lowest` to `highest` (both 0 or more, inclusive);
// fails (Failure) with "OPTION: ..." naming the rule the text breaks.
std::int64_t parseFigure(const std::string& option, const std::string& text, std::int64_t lowest,
                         std::int64_t highest);
std::uint64_t parseUnsignedFigure(const std::string& option, const std::string& text, std::uint64_t lowest,
                                  std::uint64_t highest);

// The figures of a comma-separated list, each read as parseFigure reads
// one; an empty one (10,,20, or a trailing comma) is refused, not skipped.
std::vector<std::int64_t> parseFigureList(const std::string& option, const std::string& text, std::int64_t lowest,
                                          std::int64_t highest);

}  // namespace study
