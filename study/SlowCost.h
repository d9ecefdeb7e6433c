#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The time the slow height takes here: a short timing of recomputingHeight,
// the time a measurement of its cost would take, and the prediction of the
// slow program's E.

// Evaluations recomputingHeight makes per second on random trees of `size`
// distinct keys, timed for about a fifth of a second on one thread.
double evaluationsPerSecond(std::int64_t size);

// "42 ms", "3.1 s", "2.5 min", "1.4 h", "3.2 days".
std::string roughDuration(double seconds);

// E[C_n] at each of `sizes`: exact up to the sizes `exact` holds (its index
// is n), beyond them extrapolated from its last two decades by a power of n.
std::vector<double> expectedOrExtrapolatedCosts(const std::vector<double>& exact,
                                                const std::vector<std::int64_t>& sizes);

// The lines `bst-heights --predict-slow-e n` prints: one E of the slow
// program, 200 trees of n random dates, in evaluations and in time here.
std::string slowExperimentPrediction(std::int64_t n);
