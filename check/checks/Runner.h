#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "check/checks/Check.h"

namespace check {

// Runs checks, `jobs` at a time on threads/ (runTasks), the longest first;
// timed checks then run one by one on this thread with nothing beside
// them. Each result is handed to `done` as soon as its check ends (from
// the thread that ran it, one at a time); an exception `done` throws stops
// the others and is thrown here. A check that throws a ProgramFault fails
// with its message; any other exception leaves its behaviours unresolved.
// Once `interrupted` is set, no check starts, and those still running are
// not judged.
struct Result {
    const Check* check = nullptr;
    std::vector<Judgement> judgements;  // one a behaviour
    double seconds = 0;
};

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs,
                              const std::function<void(const Result&)>& done, const std::atomic<bool>& interrupted);

}  // namespace check
