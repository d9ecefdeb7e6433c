#pragma once

#include <iosfwd>

#include "console/Limits.h"
#include "console/RunWatcher.h"
#include "console/Variant.h"

// The state of one run, shared by every command.
struct RunState {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;  // one line for each fault the run meets
    const Variant& variant;
    const Limits& limits;
    BST& mainTree;
    BST& experimentTree;
    Date& currentDate;
    RunWatcher* watcher;  // may be null
};

enum class Outcome { Continue, Quit, InputEnded };

// E: 200 random trees of a typed size, their heights and a summary.
Outcome runExperiments(RunState& run);
// T: a batch of random insertions into a cleared tree, then random removals.
Outcome runTimeTest(RunState& run);
