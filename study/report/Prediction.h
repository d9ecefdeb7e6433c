#pragma once

#include <string>

#include "study/sampling/SlowCost.h"

namespace study {

// The lines `bst-heights --predict-slow-e n` prints: one E of the slow
// program in evaluations, and in time here at `rate` evaluations a second
// (timed on trees of timedSize(n) keys).
std::string slowExperimentPrediction(const SlowExperiment& experiment, double rate);

}  // namespace study
