// bst-check: runs another implementation of the two programs through what
// they must do and reports, behaviour by behaviour, whether it holds.
// Reads the command line and the session table, runs the checks and
// writes the reports; status 0 when every behaviour holds, 1 when one
// fails, 2 for a bad argument.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

#include "check/checks/Checks.h"
#include "check/checks/Runner.h"
#include "check/cli/Options.h"
#include "check/report/JUnit.h"
#include "check/report/TextReport.h"

namespace check {
namespace {

// An interrupted check ends the programs it runs (each in a process group
// of its own, out of reach of the terminal's Ctrl-C), then itself as the
// signal would have.
extern "C" void onSignal(int signal) {
    endAllPrograms();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Each program must start: one that cannot is a bad argument, not a
// failure of every behaviour.
void mustStart(const std::vector<Program>& programs) {
    for (const Program& p : programs) {
        Process started(p.command);
    }
}

int checkAll(const Settings& s) {
    const SessionTable table = SessionTable::load(s.table);
    const std::vector<Check> checks = checksOf(table, s.programs, s.groups, s.budget);
    if (s.list) {
        writeList(std::cout, checks);
        return statusHolds;
    }
    mustStart(s.programs);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Result> results = runChecks(checks, s.jobs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writeTable(std::cout, results, seconds);
    if (!s.junit.empty()) {
        std::ofstream junit(s.junit, std::ios::binary);
        const int opened = errno;
        writeJUnit(junit, results, seconds);
        junit.close();
        if (!junit) {
            std::cerr << "bst-check: cannot write " << s.junit << ": " << std::strerror(errno != 0 ? errno : opened)
                      << '\n';
            return statusBadArgument;
        }
    }
    for (const Result& r : results) {
        for (const Outcome& o : r.outcomes) {
            if (!o.holds) {
                return statusFails;
            }
        }
    }
    return statusHolds;
}

// A report that did not reach standard output (a full disk, a closed
// pipe) must not pass for one that did.
int afterFlush(int status) {
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "bst-check: cannot write to standard output\n";
        return statusBadArgument;
    }
    return status;
}

// The whole run, from the command line to the exit status.
int run(int argc, char** argv) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, onSignal);
    }
    try {
        const std::optional<Settings> settings = readCommandLine(argc, argv);
        return afterFlush(settings ? checkAll(*settings) : statusHolds);
    } catch (const std::exception& e) {
        std::cerr << "bst-check: " << e.what() << '\n';
    }
    return statusBadArgument;
}

}  // namespace
}  // namespace check

int main(int argc, char** argv) {
    return check::run(argc, argv);
}
