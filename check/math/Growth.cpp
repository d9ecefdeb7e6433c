/*
 * Fits a line by centring both series on their means; y must be at least as long as x.
 */
#include "check/math/Growth.h"

namespace check {

double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<double>(x.size());
    if (x.size() < 2) {
        return 0;
    }
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
    }
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - sx / n) * (y[i] - sy / n);
        sxx += (x[i] - sx / n) * (x[i] - sx / n);
    }
    // With x = {3, 3} sxx is 0, and so is the answer.
    return sxx == 0 ? 0 : sxy / sxx;
}

}  // namespace check
