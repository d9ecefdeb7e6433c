#pragma once

#include <cstdint>
#include <vector>

// The exact law of the height of a random binary search tree: n distinct keys
// inserted in an order drawn uniformly from all n! orders. Heights count
// nodes, as BST::height does (one node: 1, empty: 0).

struct HeightMoments {
    long double mean = 0;
    long double sd = 0;
};

// Mean and standard deviation of the height for every size 0..maxSize, from
// the recurrence on P(H_n <= h). Probabilities below 1e-50 are dropped; the
// cost is about maxSize^2 / 4 products for each height that carries
// probability at maxSize, shared among `threads`. The result does not depend
// on `threads`.
std::vector<HeightMoments> exactHeightMoments(std::int64_t maxSize, unsigned threads = 1);

// P(H_n = h) for h = 0..n.
std::vector<long double> exactHeightDistribution(std::int64_t n);
