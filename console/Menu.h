#pragma once

#include <iosfwd>

#include "console/Limits.h"
#include "console/RunWatcher.h"
#include "console/Variant.h"

// Shows the menu and carries out commands until Q or the end of input. Both
// end the run with status 1; only Q writes "[QUIT]:". The trees are released
// before it returns. A command that finds no memory is stopped with the
// tree as it was, and output that cannot be written ends the run; each is
// told in one line on `err`.
int runMenu(std::istream& in, std::ostream& out, std::ostream& err, const Variant& variant,
            const Limits& limits = {}, RunWatcher* watcher = nullptr);

// The watcher runProgram passes to runMenu; set before main, or none.
void watchRuns(RunWatcher* watcher);

// A whole run on the console: seeds the random source once from the clock,
// then runs the menu on standard input and output.
int runProgram(const Variant& variant);
