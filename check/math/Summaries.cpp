#include "check/math/Summaries.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "console/Summary.h"

namespace check {

std::vector<Figure> fastSummary(std::span<const int> heights) {
    const Summary s = summarize(heights, Bounds::Strict);
    return {{"mean", s.mean},
            {"standard deviation", s.sd},
            {"fraction within 2 sd", s.within2 / 200},
            {"fraction within 3 sd", s.within3 / 200}};
}

std::vector<Figure> slowSummary(std::span<const int> heights) {
    const Summary s = summarize(heights, Bounds::Inclusive);
    return {{"average height", s.mean},
            {"standard deviation", s.sd},
            {"percentage within 2 sd", s.within2 / 20 * 100},
            {"percentage within 3 sd", s.within3 / 20 * 100}};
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
