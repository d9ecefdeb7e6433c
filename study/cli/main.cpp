// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. Reads the command
// line and runs, alone or as one rank of an MPI job; every failure found
// before the work ends here with one line (from rank 0) and status 2, and so
// does a standard output that could not be written.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>

#include "study/cli/Options.h"
#include "study/cli/Run.h"
#include "study/run/ExitStatus.h"
#include "study/run/Job.h"
#include "study/run/Temporaries.h"

namespace study {
namespace {

// `status` once standard output is flushed: a table, an answer or help that
// did not reach it is a failure, whatever the run found.
int afterFlushing(int status) {
    errno = 0;  // the reason is told only when this flush is what fails
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0 && std::cout.good()) {
        return status;
    }
    const std::string why = errno != 0 ? ": " + systemError(errno) : "";
    std::cerr << "bst-heights: cannot write to standard output" << why << '\n';
    return status == statusMismatch ? status : statusFailed;
}

// The run, from the command line to the exit status.
int runCommandLine(int argc, char** argv) {
    removeTemporariesOnSignals();
    Job job(argc, argv);
    if (!job.leads()) {
        std::cout.rdbuf(nullptr);  // rank 0 alone writes the help and the table
    }
    try {
        std::optional<Settings> settings;
        job.agree([&] { settings = readCommandLine(argc, argv, job.host()); });
        const int status = settings ? run(*settings, job) : 0;
        return job.leads() ? afterFlushing(status) : status;
    } catch (...) {
        if (job.leads()) {
            std::cerr << "bst-heights: " << messageOf(std::current_exception()) << '\n';
        }
    }
    return statusFailed;
}

}  // namespace
}  // namespace study

int main(int argc, char** argv) {
    return study::runCommandLine(argc, argv);
}
