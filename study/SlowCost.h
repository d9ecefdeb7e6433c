#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "study/Study.h"

// The time the slow height takes here: a short timing of recomputingHeight,
// the time a measurement of its cost would take, and the prediction of the
// slow program's E.

// Evaluations recomputingHeight makes per second on random trees of `size`
// distinct keys, timed for about a fifth of a second on one thread.
double evaluationsPerSecond(std::int64_t size);

// "42 ms", "3.1 s", "2.5 min", "1.4 h", "3.2 days".
std::string roughDuration(double seconds);

// E[C_n] at each of `sizes`: exact up to the sizes `exact` holds (its index
// is n), beyond them extrapolated from its last decade by a power of n.
std::vector<double> expectedOrExtrapolatedCosts(const std::vector<double>& exact,
                                                const std::vector<std::int64_t>& sizes);

// The lines `bst-heights --predict-slow-e n` prints: one E of the slow
// program, 200 trees of n random dates, in evaluations and in time here.
std::string slowExperimentPrediction(std::int64_t n);

// A run's measurement of the slow height's cost: the rows of `sizes`
// (ascending) up to `costMax`, with E[C_n] by row to weigh the progress, and
// the exact costs worked out for that (n = 0..min(largest row, 2000)).
struct CostPlan {
    CostRequest request;
    std::vector<double> exact;
};

// The plan, or nothing when no size is at most costMax. Fails, with the
// estimated time, when the rows reach past costLawLimit or would take
// `workers` threads more than an hour here.
std::optional<CostPlan> planCostMeasurement(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                            std::int64_t costMax, std::int64_t workers);
