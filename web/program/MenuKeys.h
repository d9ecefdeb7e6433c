#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The page's row of menu keys, a button for each command of the programs'
// table in its order, each typing its letter: a line a key, each after
// `indent`.
std::string menuKeys(std::string_view indent);

// `page` with the line that holds `marker` replaced by the keys, indented
// as that line is; none when no line holds it.
std::optional<std::string> withMenuKeys(std::string_view page, std::string_view marker);

}  // namespace web
