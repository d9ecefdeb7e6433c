/*
 * Runs a list of checks and returns their results in the order of the list, whatever order they
 * ran in. Worker threads draw from one shared counter, and the checks marked alone wait until the
 * workers are joined.
 */
#include "check/checks/Runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace check {
namespace {

Result runOne(const Check& check) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes;
    try {
        outcomes = check.run();
    } catch (const std::exception& e) {
        outcomes.assign(check.behaviours.size(), Outcome{false, e.what(), ""});
    }
    // Gives exactly one outcome a behaviour: missing ones are filled in as failures, surplus ones
    // dropped.
    outcomes.resize(check.behaviours.size(), Outcome{false, "no verdict", ""});
    // The result points into the caller's checks, which must outlive it.
    return {&check, std::move(outcomes), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs) {
    // Sized beforehand, so that workers write to separate elements and need no lock.
    std::vector<Result> results(checks.size());
    std::vector<std::size_t> shared, alone;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        (checks[i].alone ? alone : shared).push_back(i);
    }
    std::stable_sort(shared.begin(), shared.end(),
                     [&](std::size_t a, std::size_t b) { return checks[a].seconds > checks[b].seconds; });
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    // With 0 jobs one worker still runs; otherwise the shared checks would be left without
    // results.
    for (unsigned w = 0; w < std::max(jobs, 1U); ++w) {
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < shared.size();) {
                results[shared[k]] = runOne(checks[shared[k]]);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    for (const std::size_t i : alone) {
        results[i] = runOne(checks[i]);
    }
    return results;
}

}  // namespace check
