#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace study {

// The time the slow height takes here: a short timing of recomputingHeight,
// what a measurement of its cost on a run's trees would take, and what the
// slow program's E costs.

// Evaluations recomputingHeight makes per second on random trees of `size`
// distinct keys, timed for about a fifth of a second on one thread.
double evaluationsPerSecond(std::int64_t size);

// The size the slow height is timed on to estimate work on trees of `size`:
// larger trees take too long to time.
std::int64_t timedSize(std::int64_t size);

// E[C_n] at each of `sizes`: exact up to the sizes `exact` holds (its index
// is n), beyond them extrapolated from its last decade by a power of n.
std::vector<double> expectedOrExtrapolatedCosts(const std::vector<double>& exact,
                                                const std::vector<std::int64_t>& sizes);

// A measurement of the slow height's cost on the trees of a run's rows up
// to a bound, and its expected work.
struct CostPlan {
    std::size_t rows = 0;           // the rows measured: the first ones
    std::int64_t upTo = 0;          // the largest of them
    std::vector<double> expected;   // E[C_n] by row (0 beyond upTo), to weigh the progress
    std::vector<double> exact;      // exact E[C_n] for n = 0..min(upTo, 2000)
    double evaluations = 0;         // expected over all the trees measured

    // Seconds the measurement takes on `workers` threads that each make
    // `rate` evaluations a second.
    double seconds(double rate, std::int64_t workers) const;
};

// The plan for the rows of `sizes` (ascending) up to costMax (inclusive),
// `trees` trees each; nothing when no size is at most costMax. Rows past
// costLawLimit have only an extrapolated E[C_n]: such a plan cannot run.
std::optional<CostPlan> planCostMeasurement(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                            std::int64_t costMax);

// One E of the slow program: 200 trees of n random dates.
struct SlowExperiment {
    std::int64_t size = 0;
    int trees = 200;
    double perTree = 0;      // E[C_n]
    double evaluations = 0;  // trees * perTree
};

// The experiment at n (1..costLawLimit).
SlowExperiment slowExperiment(std::int64_t n);

}  // namespace study
