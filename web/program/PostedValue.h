#pragma once

#include <emscripten/val.h>

#include "console/Summary.h"
#include "console/Variant.h"
#include "web/program/CommandReport.h"
#include "web/program/Descent.h"
#include "web/program/TreeSnapshot.h"

namespace web {

// The values the programs hand the page, as JavaScript objects with
// named fields: each field is stated here and read by name on the page
// (web/site/snapshot.js says what the page reads). The arrays are typed
// arrays of their own, so the worker can pass them on without a copy.

// After each command: the program, the command and the tree.
emscripten::val treeValue(const Variant& variant, const CommandReport& command, const TreeSnapshot& tree);

// What I, R or S compared, as places in `on`: the tree after I and S, the
// tree before R, which then goes along as the field `tree`. `added`: the
// new leaf's place after I, or -1.
emscripten::val descentValue(const Descent& descent, const TreeSnapshot& on, bool withTree, std::int32_t added);

// The steps of a height (HeightSteps.h) as a typed array.
emscripten::val stepsValue(const std::vector<std::int32_t>& steps);

// After each E: the program's name, n, the heights and the program's summary.
emscripten::val experimentValue(const Variant& variant, const ExperimentReport& report, const Heights& heights);

}  // namespace web
