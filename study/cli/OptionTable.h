#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "help/OptionTable.h"
#include "study/cli/Settings.h"

// bst-heights' options, one entry each in the help's order: its name, its
// help, what it takes, its typed target (shown as the default where it
// has one), the range of its figures or the words it takes, and what it
// needs and turns on. An output file's option is its entry of the outputs
// table.

namespace study {

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// The sizes measured without --sizes or --from: the range from 10 to 10000.
constexpr std::int64_t defaultFrom = 10;
constexpr std::int64_t defaultTo = 10'000;

// A figure as its option was given: its value, and its text for a message.
struct WrittenFigure {
    std::int64_t value = 0;
    std::string text;
};

// What the options give, each converted into a field of its own: the
// settings that an option sets as they are, and what the rest of the
// settings are derived from.
struct Given {
    Settings settings;
    std::vector<std::int64_t> sizes;    // --sizes, as listed
    std::optional<WrittenFigure> from;  // none: no range --from .. --to
    WrittenFigure to;
    int perDecade = 3;
    std::optional<unsigned> threads;   // none: the cores it may use
    std::vector<std::int64_t> shown;   // --show, as listed
};

// Defines every option on `table`, each converting into its field of `given`.
void addOptions(help::OptionTable& table, Given& given);

}  // namespace study
