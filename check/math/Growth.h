#pragma once

#include <vector>

namespace check {

// The least-squares slope of y against x; 0 with fewer than two points.
double slope(const std::vector<double>& x, const std::vector<double>& y);

// How y grows with x beyond what is the same at every x (a command's
// fixed cost): that part is the intercept of y = a + b x + c x^2 by least
// squares (at least three points), kept from 0 to `most` (what the command
// costs where the growth is negligible) and to just below the least y; the
// growth's power is the log-log slope of y - a against x. Without `most`,
// noisy times whose intercept comes out near the least y would leave the
// first point almost nothing beyond it, and a steep slope.
struct PowerFit {
    double fixed = 0;
    double power = 0;
};
PowerFit powerBeyondFixed(const std::vector<double>& x, const std::vector<double>& y, double most);

}  // namespace check
