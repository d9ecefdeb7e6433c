#pragma once

#include <string>
#include <string_view>

namespace check {

// Text as it may reach a terminal, a file or a page: every control byte
// (but a line break, when `lines`, and a tab), DEL, the C1 controls and
// every byte that is not part of valid UTF-8 written as \xNN, so that a
// program's bytes quoted in evidence can never act on what shows them.
std::string printable(std::string_view text, bool lines = true);

}  // namespace check
