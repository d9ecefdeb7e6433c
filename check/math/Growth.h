#pragma once

#include <vector>

namespace check {

// The least-squares slope of y against x; 0 with fewer than two points.
double slope(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace check
