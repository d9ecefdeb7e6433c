#include "check/math/Summaries.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

enum class Bands { Strict, Inclusive };

struct Moments {
    double mean;
    double sd;
};

Moments momentsOf(std::span<const int> heights) {
    const auto count = static_cast<double>(heights.size());
    double sum = 0;
    for (const int h : heights) {
        sum += h;
    }
    const double mean = sum / count;
    double squares = 0;
    for (const int h : heights) {
        squares += (static_cast<double>(h) - mean) * (static_cast<double>(h) - mean);
    }
    return {mean, std::sqrt(squares / count)};
}

// How many heights lie within `width` of the mean, as a real.
double inside(std::span<const int> heights, Moments m, double width, Bands bands) {
    const double low = m.mean - width;
    const double high = width + m.mean;
    double count = 0;
    for (const int h : heights) {
        const auto x = static_cast<double>(h);
        count += (bands == Bands::Strict ? (low < x && x < high) : (low <= x && x <= high)) ? 1 : 0;
    }
    return count;
}

}  // namespace

std::vector<Figure> fastSummary(std::span<const int> heights) {
    const Moments m = momentsOf(heights);
    return {{"mean", m.mean},
            {"standard deviation", m.sd},
            {"fraction within 2 sd", inside(heights, m, m.sd + m.sd, Bands::Strict) / 200},
            {"fraction within 3 sd", inside(heights, m, m.sd * 3, Bands::Strict) / 200}};
}

std::vector<Figure> slowSummary(std::span<const int> heights) {
    const Moments m = momentsOf(heights);
    return {{"average height", m.mean},
            {"standard deviation", m.sd},
            {"percentage within 2 sd", inside(heights, m, m.sd + m.sd, Bands::Inclusive) / 20 * 100},
            {"percentage within 3 sd", inside(heights, m, m.sd * 3, Bands::Inclusive) / 20 * 100}};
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
