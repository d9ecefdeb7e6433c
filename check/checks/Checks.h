#pragma once

#include <vector>

#include "check/checks/Check.h"
#include "sessions/table/SessionTable.h"

// The checks of each group for one program.

namespace check {

using sessions::RobustCase;
using sessions::SessionTable;

// Every session of the table, byte for byte, with exit status 1.
std::vector<Check> fixedChecks(const SessionTable& table, const Program& program, const Budget& budget);
// E's heights against the exact law of the height and its summary worked
// out again; the dates T leaves, as D lists them.
std::vector<Check> randomChecks(const SessionTable& table, const Program& program, const Budget& budget);
// H timed on chains: linear in the fast program, doubling per date in the
// slow one.
std::vector<Check> costChecks(const SessionTable& table, const Program& program, const Budget& budget);
// A long chain, end of input, odd bytes: no hang, no crash, the tree kept.
std::vector<Check> robustChecks(const SessionTable& table, const Program& program, const Budget& budget);

// The checks of `groups` for each program, in the order groups, programs.
std::vector<Check> checksOf(const SessionTable& table, const std::vector<Program>& programs,
                            const std::vector<Group>& groups, const Budget& budget);

}  // namespace check
