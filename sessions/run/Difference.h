#pragma once

#include <string>
#include <string_view>

namespace sessions {

// Where a program's output first departs from the expected text, for a
// person to read: the first differing line, a few lines around it on both
// sides, and both lengths. Empty when the texts are the same. Holds up on
// outputs of many megabytes, where a whole diff would not.
std::string differenceOf(std::string_view actual, std::string_view expected);

// A few bytes of output as they can be read on one line: "[QUIT]:\n..."
std::string glimpse(std::string_view bytes, std::size_t most = 40);

}  // namespace sessions
