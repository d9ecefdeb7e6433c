#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "study/cli/Outputs.h"
#include "study/sampling/Measurement.h"

namespace study {

// What a run of bst-heights is told to do, as its command line says once
// read and checked.

// The largest size whose slow height's cost is measured, unless told.
constexpr std::int64_t defaultCostMax = 2000;

struct Settings {
    Sampling sampling;                  // what is measured; the run's plan holds it once planned
    std::optional<std::uint64_t> seed;  // none: rank 0 draws one from the clock
    std::vector<OutputRequest> outputs;  // in the table's order, distinct files
    std::vector<std::int64_t> show;      // sizes for the distribution plot, at most 4
    bool noLaw = false;
    bool quiet = false;
    // The slow height's cost, measured on the trees of the rows up to costMax.
    bool cost = false;
    std::int64_t costMax = defaultCostMax;
    std::optional<std::int64_t> predictSlowE;  // none: no prediction asked for

    // An output goes to standard output ("-"): the table goes to standard
    // error then, or nowhere when quiet.
    bool writesStandardOutput() const;
    // Some output asked for draws the exact law along `curve`.
    bool drawsCurve(LawCurve curve) const;
};

}  // namespace study
