#include "check/math/Summaries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <sstream>

namespace check {
namespace {

// The mean and the population standard deviation of `heights`.
struct Spread {
    double mean;
    double sd;
};

// std::accumulate adds in order, from the first height.
Spread spreadOf(std::span<const int> heights) {
    const auto count = static_cast<double>(heights.size());
    const double mean = std::accumulate(heights.begin(), heights.end(), 0.0) / count;
    const double squares = std::accumulate(heights.begin(), heights.end(), 0.0, [mean](double sum, int h) {
        const double deviation = h - mean;
        return sum + deviation * deviation;
    });
    return {mean, std::sqrt(squares / count)};
}

// The share of `heights` within `k` deviations of the mean, a fraction of
// them all: on the band's bounds counted or not.
double shareWithin(std::span<const int> heights, const Spread& s, int k, bool inclusive) {
    const double low = s.mean - k * s.sd;
    const double high = s.mean + k * s.sd;
    const auto inside = std::count_if(heights.begin(), heights.end(), [&](int h) {
        return inclusive ? low <= h && h <= high : low < h && h < high;
    });
    return static_cast<double>(inside) / static_cast<double>(heights.size());
}

}  // namespace

std::vector<Figure> fastSummary(std::span<const int> heights) {
    const Spread s = spreadOf(heights);
    return {{"mean", s.mean},
            {"standard deviation", s.sd},
            {"fraction within 2 sd", shareWithin(heights, s, 2, false)},
            {"fraction within 3 sd", shareWithin(heights, s, 3, false)}};
}

std::vector<Figure> slowSummary(std::span<const int> heights) {
    const std::span<const int> first = heights.first(std::min(heights.size(), slowSummaryTrees));
    const Spread s = spreadOf(first);
    return {{"average height", s.mean},
            {"standard deviation", s.sd},
            {"percentage within 2 sd", shareWithin(first, s, 2, true) * 100},
            {"percentage within 3 sd", shareWithin(first, s, 3, true) * 100}};
}

std::string printed(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

bool showsValue(std::string_view text, double value) {
    if (text == printed(value)) {
        return true;
    }
    const std::string copy(text);
    char* end = nullptr;
    const double shown = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || copy.empty() || printed(shown) != copy || shown == 0) {
        return false;
    }
    // Half a unit of the sixth significant digit, and a millionth of that
    // for a value on the boundary that sums in another order round the
    // other way.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - 5);
    return std::fabs(shown - value) <= unit / 2 * (1 + 1e-6);
}

}  // namespace check
