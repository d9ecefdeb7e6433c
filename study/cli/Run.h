#pragma once

#include "study/cli/Settings.h"
#include "study/run/Job.h"

namespace study {

// One run of bst-heights once its command line is read, on each rank of
// the job: the measurement planned (and refused before any work when it
// cannot finish), the output files opened, the rank's share of the trees
// measured while rank 0 works out the exact law, then, on rank 0, the
// table, the CSV and the plots. Returns the exit status: 0, 1 when a plot
// could not be drawn, 3 when the passes and a tree built by insertion
// disagree. Throws Failure for a run refused or a file that cannot be
// written.
int run(const Settings& settings, Job& job);

}  // namespace study
