#pragma once

#include <cstdint>

namespace study {

// Reed's constants: E[H_n] = alpha ln n - beta ln ln n + O(1).
constexpr double reedAlpha = 4.31107040700100;
constexpr double reedBeta = 1.95302570335815;

// alpha ln n - beta ln ln n; not defined below n = 2 (returns NaN).
double heightAsymptote(std::int64_t n);

}  // namespace study
