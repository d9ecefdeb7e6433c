#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "study/math/CostLaw.h"
#include "study/report/Prediction.h"
#include "study/sampling/SlowCost.h"

namespace study {

namespace {

// The rows measured are those up to the bound, the bound included; their
// work is trees * E[C_n] each, from the exact cost law.
TEST(CostPlan, RowsUpToTheBoundIncludedAndTheirWork) {
    const std::vector<std::int64_t> sizes{10, 100, 200};
    const std::vector<double> exact = expectedCosts(200);
    struct Case {
        std::int64_t costMax;
        std::size_t rows;  // 0: no plan
    };
    for (const Case& c : {Case{9, 0}, Case{10, 1}, Case{99, 1}, Case{100, 2}, Case{200, 3}, Case{5000, 3}}) {
        SCOPED_TRACE(c.costMax);
        const std::optional<CostPlan> plan = planCostMeasurement(sizes, 7, c.costMax);
        ASSERT_EQ(plan.has_value(), c.rows > 0);
        if (!plan) {
            continue;
        }
        EXPECT_EQ(plan->rows, c.rows);
        EXPECT_EQ(plan->upTo, sizes[c.rows - 1]);
        ASSERT_EQ(plan->expected.size(), sizes.size());
        double evaluations = 0;
        for (std::size_t row = 0; row < sizes.size(); ++row) {
            const double perTree = row < c.rows ? exact[static_cast<std::size_t>(sizes[row])] : 0;
            EXPECT_DOUBLE_EQ(plan->expected[row], perTree) << row;
            evaluations += 7 * perTree;
        }
        EXPECT_DOUBLE_EQ(plan->evaluations, evaluations);
    }
}

// The threads share the evaluations: 5000 trees of 2000 keys at a billion
// evaluations a second each take 5000 E[C_2000] / 1e9 / 8 seconds on 8.
TEST(CostPlan, TimeIsTheWorkSharedAmongTheThreads) {
    const std::optional<CostPlan> plan = planCostMeasurement({2000}, 5000, 2000);
    ASSERT_TRUE(plan);
    const double work = 5000 * expectedCosts(2000)[2000];
    EXPECT_DOUBLE_EQ(plan->seconds(1e9, 1), work / 1e9);
    EXPECT_DOUBLE_EQ(plan->seconds(1e9, 8), work / 1e9 / 8);
    EXPECT_DOUBLE_EQ(plan->seconds(2e9, 8), work / 2e9 / 8);
}

// Past the exact law's 2000 the cost is extrapolated from its last decade;
// the local exponent still grows there, so it errs low, but not by much.
TEST(CostPlan, ExtrapolatedCostsErrLowAndClose) {
    const std::vector<double> exact = expectedCosts(3000);
    const std::vector<double> costs =
        expectedOrExtrapolatedCosts(std::vector<double>(exact.begin(), exact.begin() + 2001), {1000, 2000, 3000});
    EXPECT_EQ(costs[0], exact[1000]);
    EXPECT_EQ(costs[1], exact[2000]);
    EXPECT_LT(costs[2], exact[3000]);
    EXPECT_GT(costs[2], 0.99 * exact[3000]);
}

// One E of the slow program is 200 trees; its time is the work at the rate
// given (E[C_1000] = 4.3714733e7, CostLaw.KnownValuesAndRange).
TEST(SlowExperiment, TwoHundredTreesAndTheirTime) {
    const SlowExperiment experiment = slowExperiment(1000);
    EXPECT_EQ(experiment.trees, 200);
    EXPECT_DOUBLE_EQ(experiment.evaluations, 200 * expectedCosts(1000)[1000]);
    EXPECT_EQ(slowExperimentPrediction(experiment, 1.45e9),
              "E with n = 1000 in the slow program: 200 trees, about 8.743e+09 evaluations of the height "
              "(E[C_n] = 4.37147e+07 a tree)\n"
              "recomputingHeight makes 1.45e+09 evaluations a second here (timed on random trees of 1000 keys): "
              "about 6.0 s\n");
    EXPECT_EQ(timedSize(20000), 1000);
    EXPECT_EQ(timedSize(300), 300);
}

}  // namespace

}  // namespace study
