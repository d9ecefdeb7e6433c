// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. Reads the command
// line and runs, alone or as one rank of an MPI job; every failure found
// before the work ends here with one line (from rank 0) and status 2.
#include <iostream>
#include <optional>

#include "study/cli/Failure.h"
#include "study/cli/Job.h"
#include "study/cli/Options.h"
#include "study/cli/Run.h"
#include "study/cli/Temporaries.h"

int main(int argc, char** argv) {
    removeTemporariesOnSignals();
    Job job(argc, argv);
    if (!job.leads()) {
        std::cout.rdbuf(nullptr);  // rank 0 alone writes the help and the table
    }
    try {
        std::optional<Settings> settings;
        job.agree([&] { settings = readCommandLine(argc, argv, job.host()); });
        if (!settings) {
            return 0;
        }
        return run(*settings, job);
    } catch (...) {
        if (job.leads()) {
            std::cerr << "bst-heights: " << messageOf(std::current_exception()) << '\n';
        }
    }
    return statusFailed;
}
