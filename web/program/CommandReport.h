#pragma once

#include <cstdint>
#include <string>

#include "console/Summary.h"
#include "console/Variant.h"

namespace web {

// What the page says of each command, read from the run rather than from
// what was typed: the letter, and what its row of the programs' command
// table says the page is to show.
struct CommandReport {
    char typed;            // the menu letter as typed
    char letter;           // as the menu writes it (upper case)
    bool measuresHeight;   // H: the page keeps what the height cost
    // What it did, with "{dates}" where the page puts the count of dates
    // ("{dates} in and out"); empty where the letter says enough.
    std::string did;
    std::int32_t dates;
};

// typed: the letter read; size: the tree's size after it; counted: T's
// count or E's n, when the command was one of those.
CommandReport reportOf(char typed, std::int32_t size, std::int32_t counted);

// E as the page shows it beside the heights: the program's own summary of
// its first summary.trees heights, their mean and standard deviation written
// as the program writes a real.
struct ExperimentReport {
    std::int32_t n;
    std::size_t summaryTrees;
    std::string summaryMean;
    std::string summarySd;
};

ExperimentReport experimentReportOf(const Variant& variant, std::int32_t n, const Heights& heights);

}  // namespace web
