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

// The element that shows how many random trees E builds, as the page
// holds it empty; its figure is the programs' own (console/Summary.h).
inline constexpr std::string_view experimentTreesMark = "<span data-fact=\"experiment-trees\"></span>";

// `page` with every such element given its figure.
std::string withExperimentTrees(std::string_view page);

}  // namespace web
