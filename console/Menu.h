#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>

#include "console/Variant.h"

// Caps on the work that typed input can ask for. The programs run without
// caps; a fuzzer sets them so that every input, however long, ends quickly
// (the slow height is exponential in the height by design).
struct Limits {
    std::int32_t count = std::numeric_limits<std::int32_t>::max();  // E's n, T's count
    // I stores a date only while the tree holds fewer than this many.
    std::size_t storedDates = std::numeric_limits<std::size_t>::max();
};

// Shows the menu and carries out commands until Q or the end of input. Both
// end the run with status 1; only Q writes "[QUIT]:". The trees are released
// before it returns.
int runMenu(std::istream& in, std::ostream& out, const Variant& variant, const Limits& limits = {});

// A whole run on the console: seeds the random source once from the clock,
// then runs the menu on standard input and output.
int runProgram(const Variant& variant);
