#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "check/checks/Runner.h"

namespace check {

// The results as JUnit XML, as CI services and autograders read it: one
// testsuite a group and program ("fixed.fast"), one testcase a behaviour,
// a failure carrying the evidence and the lines that show it, a behaviour
// not judged skipped with its reason; the root named `root` (the
// submission's name with --class). Bytes a program wrote that are not
// UTF-8 or are control characters appear as \xNN.
void writeJUnit(std::ostream& out, const std::vector<Result>& results, double seconds,
                const std::string& root = "bst-check");

}  // namespace check
