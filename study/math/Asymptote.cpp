/*
 * Evaluates the leading terms of the mean height, refusing sizes whose inner logarithm has no
 * finite value.
 */
#include "study/math/Asymptote.h"

#include <cmath>
#include <limits>

namespace study {

double heightAsymptote(std::int64_t n) {
    if (n < 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double ln = std::log(static_cast<double>(n));
    return reedAlpha * ln - reedBeta * std::log(ln);
}

}  // namespace study
