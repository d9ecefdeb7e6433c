#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "check/math/Growth.h"

namespace check {
namespace {

// A fixed cost of any size goes to the fit's intercept, so that the power
// is the growth's: held to times made from known laws.
TEST(Growth, PowerBeyondAFixedCost) {
    const std::vector<double> lengths{2000, 4000, 8000, 16000, 32000, 64000};
    const struct {
        double fixed;
        std::function<double(double)> grows;
        double power, within;
    } cases[] = {
        {0, [](double l) { return 2e-9 * l; }, 1, 0.01},
        {12e-6, [](double l) { return 2e-9 * l; }, 1, 0.01},
        {1e-3, [](double l) { return 2e-9 * l; }, 1, 0.01},
        {1e-6, [](double l) { return 3e-14 * l * l; }, 2, 0.01},
        {20e-6, [](double l) { return 3e-14 * l * l; }, 2, 0.01},
        {5e-6, [](double l) { return 1e-10 * l * std::log(l); }, 1.05, 0.1},  // L log L: a little above 1
    };
    for (const auto& c : cases) {
        std::vector<double> times;
        for (const double l : lengths) {
            times.push_back(c.fixed + c.grows(l));
        }
        const PowerFit fit = powerBeyondFixed(lengths, times, c.fixed + c.grows(40));
        EXPECT_NEAR(fit.power, c.power, c.within) << c.fixed;
    }
    EXPECT_EQ(powerBeyondFixed({1, 2}, {1, 2}, 1).power, 0);  // too few points: no fit
}

// Linear times with up to 30 % of noise, as under a sanitizer, whose
// intercept comes out just below the least time: the fixed cost is held to
// what a short chain's H costs, and the growth stays linear (left to the
// intercept, the power was 1.75).
TEST(Growth, FixedCostHeldToTheShortChainsCost) {
    const std::vector<double> lengths{2000, 4000, 8000, 16000, 32000, 64000};
    const std::vector<double> times{47.4e-6, 95.3e-6, 189.0e-6, 308.4e-6, 590.5e-6, 1502.6e-6};
    const PowerFit fit = powerBeyondFixed(lengths, times, 3.3e-6);
    EXPECT_LE(fit.fixed, 3.3e-6);
    EXPECT_NEAR(fit.power, 1, 0.05);
}

}  // namespace
}  // namespace check
