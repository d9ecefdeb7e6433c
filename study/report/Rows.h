#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "study/math/GoodnessOfFit.h"
#include "study/math/HeightLaw.h"
#include "study/sampling/Measurement.h"

namespace study {

// A row of the report for each size: the measured heights' figures beside
// the exact law's, and the slow height's measured cost beside its exact one.

// The slow height's cost over a row's trees.
struct CostFigures {
    double mean = 0;      // evaluations per tree
    double se = 0;        // standard error of the mean (sample sd / sqrt(trees))
    double exact = 0;     // E[C_n]
    double topShare = 0;  // share of all the evaluations made on the tallest 1% of the trees
    double exponent = std::numeric_limits<double>::quiet_NaN();  // d ln E[C_n] / d ln n from the row before
};

struct Row {
    std::int64_t size = 0;
    std::int64_t trees = 0;
    double mean = 0;
    double sd = 0;  // population
    int min = 0;
    int max = 0;
    std::optional<HeightMoments> exact;
    double z = 0;  // (mean - E[H_n]) / (exact sd / sqrt(trees)); only with `exact`
    std::optional<GoodnessOfFit> fit;  // the heights against the exact law
    // Shares of the trees whose height lies within mean +- 2 sd and +- 3 sd
    // (the measured mean and sd, bounds included).
    double within2 = 0;
    double within3 = 0;
    double asymptote = 0;
    double se = 0;      // standard error of the mean: sample sd / sqrt(trees); NaN for one tree
    double offset = 0;  // mean - asymptote; NaN where the asymptote is
    std::optional<CostFigures> cost;  // the rows whose cost was measured
};

// `counts` are the row's heights, `sums` its costs by height.
CostFigures summarizeCosts(const HeightCounts& counts, const CostSums& sums, double exact);

// `law` may be null: the row then has no exact figures.
Row summarizeRow(std::int64_t size, const HeightCounts& counts, const HeightLaw* law);

// Sets each cost row's exponent from its exact cost and the cost row's before.
void addCostExponents(std::vector<Row>& rows);

// The rows of a measurement of `sizes`, each with the law at its size where
// `laws` has it; the rows up to costUpTo with their cost figures, beside
// exactCosts[n] = E[C_n].
std::vector<Row> summarizeRows(const std::vector<std::int64_t>& sizes, const Measurement& measurement,
                               const HeightLawTable& laws, std::optional<std::int64_t> costUpTo,
                               const std::vector<double>& exactCosts);

}  // namespace study
