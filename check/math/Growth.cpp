/*
 * Estimates the power with which y grows with x once a constant part of y is taken off.
 * powerBeyondFixed() gets that constant from a quadratic fit, bounds it, and hands the logarithms
 * of what remains to slope(), whose line gives the power. Too few points give 0, not an error.
 */
#include "check/math/Growth.h"

#include <algorithm>
#include <cmath>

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
    // With all x equal sxx is 0 and the division would give no usable number.
    return sxx == 0 ? 0 : sxy / sxx;
}

}  // namespace check

namespace check {

namespace {

// The intercept of y = a + b x + c x^2 by least squares.
double quadraticIntercept(const std::vector<double>& x, const std::vector<double>& y) {
    // The normal equations on x scaled to at most 1, solved by Cramer's rule.
    double top = 0;
    for (const double v : x) {
        top = std::max(top, std::fabs(v));
    }
    if (x.size() < 3 || top == 0) {
        return 0;
    }
    // s[k] sums u^k and t[k] sums y u^k. Scaling x changes b and c but not the intercept, so
    // nothing is scaled back.
    double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = x[i] / top;
        double power = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += power;
            if (k < 3) {
                t[k] += power * y[i];
            }
            power *= u;
        }
    }
    const auto det = [](double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                        double m22) {
        return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    };
    const double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    return d == 0 ? 0 : det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
}

}  // namespace

PowerFit powerBeyondFixed(const std::vector<double>& x, const std::vector<double>& y, double most) {
    if (x.size() < 3 || x.size() != y.size()) {
        return {};
    }
    const auto [least, highest] = std::minmax_element(y.begin(), y.end());
    const double below = std::max(*least - (*highest - *least) / 1000, 0.0);
    // The inner clamp keeps the upper bound at 0 or more, as the outer one requires. For x 1, 2, 4
    // and y 5, 14, 50 the fit gives 2, below is 4.955, and with most at 3 the growths 3, 12, 48
    // have power 2.
    const double fixed = std::clamp(quadraticIntercept(x, y), 0.0, std::clamp(most, 0.0, below));
    std::vector<double> logX, logGrowth;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Only positive numbers have a logarithm; when no point is left, slope() gives 0.
        if (x[i] > 0 && y[i] > fixed) {
            logX.push_back(std::log(x[i]));
            logGrowth.push_back(std::log(y[i] - fixed));
        }
    }
    return {fixed, slope(logX, logGrowth)};
}

}  // namespace check
