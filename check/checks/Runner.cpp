/*
 * Runs a list of checks and returns one result for each, in the order of the list. The checks that
 * may share the machine go to a pool of workers, and those marked alone follow on the calling
 * thread once the pool is done. Both paths go through the same step, which judges a check, stores
 * its result in its own slot and reports it under a lock.
 */
#include "check/checks/Runner.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>

#include "sessions/run/Process.h"
#include "threads/Workers.h"

namespace check {
namespace {

// An exception derived from std::exception ends here as judgements, so one failing check does not
// stop the rest. The check needs at least one behaviour, as the first one names it on standard
// error.
Result runOne(const Check& check, const std::atomic<bool>& interrupted) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Judgement> judgements;
    if (interrupted) {
        judgements.assign(check.behaviours.size(), notJudged("interrupted before it ran"));
    } else {
        try {
            judgements = check.run();
        } catch (const ProgramFault& e) {
            judgements.assign(check.behaviours.size(), Judgement{false, e.what(), ""});
        } catch (const std::exception& e) {
            // bst-check's own fault, never the program's: said where it
            // can be reported, and no library's words in the report. An
            // interruption ends its runs by an exception too, and is no fault.
            if (!interrupted) {
                std::cerr << "bst-check: unresolved: " << check.behaviours.front() << ": " << e.what() << '\n';
            }
            judgements.assign(check.behaviours.size(), unresolved());
        }
        // Tested again after the run: an interruption may have cut the programs short, so even
        // judgements already returned are replaced.
        if (interrupted) {
            judgements.assign(check.behaviours.size(), notJudged("interrupted while it ran"));
        }
    }
    // Keeps one judgement a behaviour: with five behaviours and three judgements, the last two
    // become "no verdict"; surplus ones are dropped.
    judgements.resize(check.behaviours.size(), Judgement{false, "no verdict", ""});
    // The result points at the caller's check, so the checks must outlive the results.
    return {&check, std::move(judgements), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs,
                              const std::function<void(const Result&)>& done, const std::atomic<bool>& interrupted) {
    // Sized before any worker starts, so each writes its own element without a lock and no element
    // moves.
    std::vector<Result> results(checks.size());
    std::vector<std::size_t> shared, alone;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        (checks[i].alone ? alone : shared).push_back(i);
    }
    // Starting the long checks first avoids one running on by itself at the end; equal estimates
    // keep their order.
    std::stable_sort(shared.begin(), shared.end(),
                     [&](std::size_t a, std::size_t b) { return checks[a].seconds > checks[b].seconds; });
    std::mutex reporting;
    const auto runAndReport = [&](std::size_t i) {
        results[i] = runOne(checks[i], interrupted);
        const std::lock_guard lock(reporting);
        done(results[i]);
    };
    // Every check is taken, an interrupted one too: it is reported as not judged.
    const auto workers = static_cast<unsigned>(std::clamp<std::size_t>(shared.size(), 1, std::max(jobs, 1U)));
    // Three shared checks with 8 jobs get 3 workers; no shared checks, or 0 jobs, still give 1.
    threads::runTasks(static_cast<std::int64_t>(shared.size()), workers, [&](unsigned, std::int64_t k) {
        runAndReport(shared[static_cast<std::size_t>(k)]);
        return true;
    });
    for (const std::size_t i : alone) {
        runAndReport(i);
    }
    return results;
}

}  // namespace check
