#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace study {

// The exact expected cost of BST::recomputingHeight on a random binary
// search tree of n distinct keys (all n! insertion orders equally likely),
// counted as its `evaluations` overload counts: one per subtree evaluated,
// empty links included.

// The cost law is computed for sizes up to this (its time grows as n^2).
constexpr std::int64_t costLawLimit = 20'000;

// E[C_n] for n = 0..maxSize (0..costLawLimit), in one sweep; `visited` is
// called after each level h of it (a tenth of a second apart at the
// largest size), and what it throws ends the sweep.
std::vector<double> expectedCosts(std::int64_t maxSize, const std::function<void(int h)>& visited = {});

}  // namespace study
