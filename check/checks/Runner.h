#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "check/checks/Check.h"

namespace check {

// Runs checks, `jobs` at a time, the longest first; timed checks then run
// one by one with nothing beside them. Each result is handed to `done` as
// soon as its check ends (from the thread that ran it, one at a time). A
// check that throws a ProgramFault fails with its message; any other
// exception leaves its behaviours unresolved. Once `interrupted`
// is set, no check starts, and those still running are not judged.
struct Result {
    const Check* check = nullptr;
    std::vector<Outcome> outcomes;  // one a behaviour
    double seconds = 0;
};

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs,
                              const std::function<void(const Result&)>& done, const std::atomic<bool>& interrupted);

}  // namespace check
