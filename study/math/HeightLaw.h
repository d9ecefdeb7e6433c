#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace study {

// The exact law of the height of a random binary search tree: n distinct keys
// inserted in an order drawn uniformly from all n! orders. Heights count
// nodes, as BST::height does (one node: 1, empty: 0).

// The law is computed for sizes up to this.
constexpr std::int64_t exactLawLimit = 10'000'000;

// Probabilities are held in fixed point: 2^lawFractionBits is 1.
constexpr int lawFractionBits = 48;

// Calls visit(h, F) for h = 0, 1, ... with F[n] = P(H_n <= h) for
// n = 0..maxSize in units of 2^-lawFractionBits, until F[maxSize] is 1.
// Each level is the self-convolution of the one before,
// n F_{h+1}(n) = sum_k F_h(k) F_h(n-1-k), squared as one big integer by GMP
// (exact), then rounded to the nearest unit: so F at a size does not depend
// on maxSize. Costs one GMP squaring of at most 120 (maxSize + 1) bits per
// level, on one thread (GMP has no threads of its own).
void sweepHeightLevels(std::int64_t maxSize,
                       const std::function<void(int h, std::span<const std::uint64_t> f)>& visit);

struct HeightMoments {
    long double mean = 0;
    long double sd = 0;
};

struct HeightLaw {
    HeightMoments moments;
    std::vector<double> mass;  // P(H_n = h) for h = 0..; zero above the last height with mass
};

// Called with each level of a sweep once it is visited, to follow its
// progress (SweepCost.h foresees its levels).
using LevelVisited = std::function<void(int h)>;

// The law at each of `sizes` (any order, each 0..exactLawLimit), from one
// sweep up to the largest.
std::vector<HeightLaw> exactHeightLaws(const std::vector<std::int64_t>& sizes, const LevelVisited& visited = {});

// The law at a set of sizes, looked up by size.
struct HeightLawTable {
    std::vector<std::int64_t> sizes;  // ascending, no repeats
    std::vector<HeightLaw> laws;      // laws[i] is the law at sizes[i]

    // The law at n, or null when n is not among the sizes.
    const HeightLaw* at(std::int64_t n) const;
};

// The table at `sizes` (ascending, no repeats, each 0..exactLawLimit).
HeightLawTable exactHeightLawTable(std::vector<std::int64_t> sizes, const LevelVisited& visited = {});

}  // namespace study
