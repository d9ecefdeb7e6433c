#pragma once

#include <string>

#include "check/checks/Check.h"

// The random group's checks of T: the dates a large T leaves, as D lists
// them, held to randomize's law; small T's, each listed exactly.

namespace check {

// T of the budget's count after a date typed first, then D.
Check timeTestCheck(const Program& program, const Budget& budget);
// T of 1, 2 and 10, each then listed by D.
Check smallTimeTestCheck(const Program& program, const Budget& budget, std::string displayHeader,
                         std::string letterPrompt);

}  // namespace check
