#pragma once

#include <cstdint>
#include <iosfwd>

enum class ReadResult { Value, Refused, End };

// Reads one decimal integer by stream extraction. Text that cannot become a
// signed 32-bit number (letters, a lone sign, an out-of-range figure) is
// Refused and the rest of its line is discarded, so asking again can never
// loop on the same bad text. End means input is exhausted.
ReadResult readInteger(std::istream& in, std::int32_t& value);
