// bst-check: runs other implementations of the two programs through what
// they must do and reports, behaviour by behaviour, whether it holds.
// Reads the command line and the session table, runs the checks, shows
// each row as it is judged and writes the reports; status 0 when every
// behaviour holds, 1 when one fails, 2 for a bad argument (with --class:
// 0 when every submission was judged, 1 when one could not be).
#include <pthread.h>
#include <signal.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "check/checks/Checks.h"
#include "check/checks/Failure.h"
#include "check/checks/Runner.h"
#include "check/cli/Options.h"
#include "check/report/ClassReport.h"
#include "check/report/JUnit.h"
#include "check/report/TextReport.h"

namespace check {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> caught{0};

// The signals that interrupt a run are taken by one thread, which ends the
// programs running (each in a session of its own, out of reach of the
// terminal's Ctrl-C); the run then reports what it judged and ends as the
// signal would have ended it.
void interruptOnSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&set, s);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        sigwait(&set, &signal);
        caught = signal;
        interrupted = true;
        endAllPrograms();
    }).detach();
}

void endAsInterrupted() {
    if (const int signal = caught; signal != 0) {
        std::cout.flush();
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        std::signal(signal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
    }
}

// A program that cannot start: why, or nothing.
std::string startProblem(const Program& p) {
    try {
        Process started(p.command);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Every check of every submission, each knowing whose it is; those of a
// program that cannot start (with --class) are not judged, with the reason.
struct Plan {
    std::vector<Check> runnable;
    std::vector<std::pair<Check, std::string>> unrunnable;
};

Plan planOf(const Settings& s, const SessionTable& table, bool classMode) {
    Plan plan;
    for (std::size_t k = 0; k < s.submissions.size(); ++k) {
        for (const Program& p : s.submissions[k].programs) {
            const std::string problem = s.list ? "" : startProblem(p);
            if (!problem.empty() && !classMode) {
                fail(problem);
            }
            for (Check& c : checksOf(table, {p}, s.groups, s.budget)) {
                c.submission = k;
                if (problem.empty()) {
                    plan.runnable.push_back(std::move(c));
                } else {
                    plan.unrunnable.emplace_back(std::move(c), problem);
                }
            }
        }
    }
    return plan;
}

void writeJUnitFile(const std::string& path, const std::vector<Result>& results, double seconds) {
    std::ofstream junit(path, std::ios::binary);
    const int opened = errno;
    writeJUnit(junit, results, seconds);
    junit.close();
    if (!junit) {
        fail("cannot write " + path + ": " + std::strerror(errno != 0 ? errno : opened));
    }
}

// The session table; one that cannot be read is a failure of this run.
SessionTable tableOf(const std::string& file) {
    try {
        return SessionTable::load(file);
    } catch (const sessions::TableError& error) {
        fail(error.what());
    }
}

// Results in the plan's order, by submission.
std::vector<SubmissionResults> bySubmission(const Settings& s, const Plan& plan, const std::vector<Result>& results) {
    std::vector<SubmissionResults> out;
    for (const Submission& sub : s.submissions) {
        out.push_back({sub.name, sub.missing, {}});
    }
    for (const Result& r : results) {
        out[r.check->submission].results.push_back(r);
    }
    for (const auto& [check, problem] : plan.unrunnable) {
        std::vector<std::string>& missing = out[check.submission].missing;
        if (std::find(missing.begin(), missing.end(), problem) == missing.end()) {
            missing.push_back(problem);
        }
    }
    return out;
}

// With --class: every submission's reports; whether each was judged.
int reportClass(const Settings& s, const Plan& plan, const std::vector<Result>& results) {
    const std::vector<SubmissionResults> submissions = bySubmission(s, plan, results);
    writeClassReports(s.out, submissions);
    std::cout << "Reports of " << submissions.size() << " submissions in " << s.out << '\n';
    for (const SubmissionResults& sub : submissions) {
        if (!sub.missing.empty()) {
            return statusFails;
        }
    }
    return statusHolds;
}

// The status the verdicts end the run with.
int statusOf(const std::vector<Result>& results) {
    int status = statusHolds;
    for (const Result& r : results) {
        for (const Judgement& o : r.judgements) {
            if (verdictOf(o) == Verdict::Fails) {
                return statusFails;
            }
            status = verdictOf(o) == Verdict::Unresolved ? statusUnresolved : status;
        }
    }
    return status;
}

int checkAll(const Settings& s) {
    const SessionTable table = tableOf(s.table);
    const bool classMode = !s.out.empty();
    Plan plan = planOf(s, table, classMode);
    if (s.list) {
        writeList(std::cout, plan.runnable);
        return statusHolds;
    }
    if (!s.isolation.empty()) {
        std::cerr << "bst-check: --isolate: " << s.isolation << "; the programs run without it\n";
    }
    if (classMode) {
        std::filesystem::create_directories(s.out);
    }
    std::vector<const Check*> shown;
    for (const Check& c : plan.runnable) {
        shown.push_back(&c);
    }
    TableWriter table_(std::cout, shown);
    const auto start = std::chrono::steady_clock::now();
    std::vector<Result> results = runChecks(plan.runnable, s.jobs, [&](const Result& r) { table_.rows(r); }, interrupted);
    for (const auto& [check, problem] : plan.unrunnable) {
        results.push_back({&check, std::vector<Judgement>(check.behaviours.size(), notJudged(problem)), 0});
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    table_.end(results, seconds);
    if (classMode) {
        return reportClass(s, plan, results);
    }
    if (!s.junit.empty()) {
        writeJUnitFile(s.junit, results, seconds);
    }
    return statusOf(results);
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
    // A program that exits early must be reported, not end this one by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    interruptOnSignals();
    int status = statusBadArgument;
    try {
        const std::optional<Settings> settings = readCommandLine(argc, argv);
        status = settings ? checkAll(*settings) : statusHolds;
    } catch (const std::exception& e) {  // a Failure, or a library's (out of memory, say)
        std::cerr << "bst-check: " << e.what() << '\n';
    }
    status = afterFlush(status);
    endAsInterrupted();
    return status;
}

}  // namespace
}  // namespace check

int main(int argc, char** argv) {
    return check::run(argc, argv);
}
