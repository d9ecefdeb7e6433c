#pragma once

#include <iosfwd>
#include <vector>

#include "check/checks/Runner.h"

namespace check {

// The results as a table for people: a row a behaviour (group, program,
// behaviour, verdict, evidence), the lines that show a failure indented
// beneath its row, and a last line that counts the verdicts.
void writeTable(std::ostream& out, const std::vector<Result>& results, double seconds);

// One line a behaviour that would be checked: group, program, behaviour.
void writeList(std::ostream& out, const std::vector<Check>& checks);

}  // namespace check
