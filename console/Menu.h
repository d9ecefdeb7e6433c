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

// Told what each command left, for a view of the run beside the console
// (the web page draws the tree from it). It only reads; the programs run
// without one unless a platform's edge sets one (watchRuns).
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // After each command that the run goes on from: its letter and the tree.
    virtual void commandDone(const Variant& variant, char letter, const BST& tree) = 0;
    // After E's summary: the size typed and the 200 heights.
    virtual void experimentDone(std::int32_t n, const Heights& heights) = 0;
};

// Shows the menu and carries out commands until Q or the end of input. Both
// end the run with status 1; only Q writes "[QUIT]:". The trees are released
// before it returns.
int runMenu(std::istream& in, std::ostream& out, const Variant& variant, const Limits& limits = {},
            RunWatcher* watcher = nullptr);

// The watcher runProgram passes to runMenu; set before main, or none.
void watchRuns(RunWatcher* watcher);

// A whole run on the console: seeds the random source once from the clock,
// then runs the menu on standard input and output.
int runProgram(const Variant& variant);
