#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "study/cli/Options.h"

// bst-heights' options, one entry each: its name, help, where CLI11 stores
// it, what it takes, its default, the range of its figures, the words it
// takes, and what it needs and turns on. The definition with CLI11, the
// range check and the help all read the entry. The output files' options
// are the outputs table's.

namespace study {

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// The sizes measured without --sizes or --from: the range from 10 to 10000.
constexpr std::int64_t defaultFrom = 10;
constexpr std::int64_t defaultTo = 10'000;

// The bounds of a figure, inclusive.
struct Range {
    std::uint64_t lowest = 1;
    std::uint64_t highest = largestSize;
};

// Where CLI11 stores an option: a figure or word as text, a list given
// once or more, or a flag.
using Stored =
    std::variant<std::string OptionValues::*, std::vector<std::string> OptionValues::*, bool OptionValues::*>;

struct OptionEntry {
    const char* name;  // "--trees"
    const char* help;
    Stored value;
    const char* takes = "";                 // what the help names its value: "T"
    std::string defaultText{};              // taken when not given, and shown in the help; "": none
    Range range{};                          // of each figure it takes
    std::vector<std::string> words{};       // the words it takes, named for the completions
    std::vector<std::string> needs{};       // the options it is refused without
    bool OptionValues::*turnsOn = nullptr;  // a flag that giving it sets
};

// The options in the help's order: what is sampled, then (after the output
// files') what the run does besides.
std::span<const OptionEntry> samplingOptions();
std::span<const OptionEntry> runOptions();
std::vector<const OptionEntry*> everyOption();

// The figure the option `name` was given, refused (Failure) outside its
// entry's range; figures() reads one of an option's lists.
std::int64_t figure(const OptionValues& options, std::string_view name);
std::uint64_t unsignedFigure(const OptionValues& options, std::string_view name);
std::vector<std::int64_t> figures(const std::string& list, std::string_view name);

}  // namespace study
