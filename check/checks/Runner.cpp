#include "check/checks/Runner.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "sessions/run/Process.h"

namespace check {
namespace {

Result runOne(const Check& check, const std::atomic<bool>& interrupted) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes;
    if (interrupted) {
        outcomes.assign(check.behaviours.size(), notJudged("interrupted before it ran"));
    } else {
        try {
            outcomes = check.run();
        } catch (const ProgramFault& e) {
            outcomes.assign(check.behaviours.size(), Outcome{false, e.what(), ""});
        } catch (const std::exception& e) {
            // bst-check's own fault, never the program's: said where it
            // can be reported, and no library's words in the report.
            std::cerr << "bst-check: unresolved: " << check.behaviours.front() << ": " << e.what() << '\n';
            outcomes.assign(check.behaviours.size(), unresolved());
        }
        if (interrupted) {
            outcomes.assign(check.behaviours.size(), notJudged("interrupted while it ran"));
        }
    }
    outcomes.resize(check.behaviours.size(), Outcome{false, "no verdict", ""});
    return {&check, std::move(outcomes), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs,
                              const std::function<void(const Result&)>& done, const std::atomic<bool>& interrupted) {
    std::vector<Result> results(checks.size());
    std::vector<std::size_t> shared, alone;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        (checks[i].alone ? alone : shared).push_back(i);
    }
    std::stable_sort(shared.begin(), shared.end(),
                     [&](std::size_t a, std::size_t b) { return checks[a].seconds > checks[b].seconds; });
    std::mutex reporting;
    const auto runAndReport = [&](std::size_t i) {
        results[i] = runOne(checks[i], interrupted);
        const std::lock_guard lock(reporting);
        done(results[i]);
    };
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(jobs, 1U); ++w) {
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < shared.size();) {
                runAndReport(shared[k]);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    for (const std::size_t i : alone) {
        runAndReport(i);
    }
    return results;
}

}  // namespace check
