#pragma once

#include <vector>

#include "check/checks/Check.h"

namespace check {

// Runs checks, `jobs` at a time, the longest first; timed checks then run
// one by one with nothing beside them. A check that throws fails with the
// exception's message.
struct Result {
    const Check* check;
    std::vector<Outcome> outcomes;  // one a behaviour
    double seconds;
};

std::vector<Result> runChecks(const std::vector<Check>& checks, unsigned jobs);

}  // namespace check
