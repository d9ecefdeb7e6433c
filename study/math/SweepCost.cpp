#include "study/math/SweepCost.h"

#include <algorithm>
#include <cmath>

namespace study {

namespace {

// Least-squares fits to the levels of sweeps up to 10^5, 10^6, 3 10^6 and
// 10^7: h = a ln(window end) + b for each end, and the step's seconds per
// squared slot (times log2 of the slots), per size passed, per size held.
constexpr double loSlope = 5.0561;
constexpr double loOffset = 13.7638;
constexpr double lastSlope = 3.9949;
constexpr double lastOffset = -14.4416;
constexpr double secondsPerSquaredSlot = 2.454e-8;
constexpr double secondsPerPassedSize = 5.746e-9;
constexpr double secondsPerHeldSize = 5.165e-10;

}  // namespace

SweepWindow foreseenWindow(int h) {
    // No tree of n <= h keys is taller than h, and none of n >= 2^h keys
    // is that low.
    const double lo = std::max(h + 1.0, std::exp((h - loOffset) / loSlope));
    const double last = std::min(std::exp2(h) - 1, std::exp((h - lastOffset) / lastSlope));
    return {lo, last};
}

double stepSeconds(SweepWindow window, std::int64_t maxSize) {
    // As sweepHeightLevels squares and passes: the window up to
    // maxSize - 1 - lo, and the sizes up to 2 last + 1.
    const auto size = static_cast<double>(maxSize);
    const double last = std::min(window.last, size);
    const double squaredTo = std::min(last, size - 1 - window.lo);
    const double slots = std::max(0.0, squaredTo + 1 - window.lo);
    const double passed = std::min(size, 2 * last + 1);
    return secondsPerSquaredSlot * slots * std::log2(slots + 2) + secondsPerPassedSize * passed +
           secondsPerHeldSize * size;
}

std::vector<double> foreseenSweepSeconds(std::int64_t maxSize) {
    std::vector<double> seconds{0};
    for (int h = 0; foreseenWindow(h).lo <= static_cast<double>(maxSize); ++h) {
        seconds.push_back(seconds.back() + stepSeconds(foreseenWindow(h), maxSize));
    }
    return seconds;
}

}  // namespace study
