#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "study/math/Wide.h"
#include "study/sampling/Keys.h"
#include "study/sampling/SlowCost.h"

namespace study {

// The heights of many random trees of each size, measured on worker
// threads: a plan in, the counts of the heights (and the slow height's
// costs) back, the same for any number of threads.

// heights[h] = number of trees of height h, one histogram per size.
using HeightCounts = std::vector<std::int64_t>;

// Sums of the evaluations that recomputingHeight makes on a row's trees,
// by tree height: exact, so the same whichever worker built which tree.
struct CostSums {
    std::vector<UInt128> evaluations;  // [h]: over the trees of height h
    std::vector<UInt128> squares;      // [h]: of each tree's evaluations squared
};

// How a tree's height is found.
enum class Method {
    Passes,  // its keys drawn, the height read off their ranks and times (TreeHeights.h)
    Split,   // by recursive splitting, no keys drawn (SplitHeights.h); keys in random order only
};

// Split trees up to this size are checked against the BST their pre-order builds.
constexpr std::int64_t splitCheckLimit = 1'000'000;

// What a run measures, as its command line says, the same on every process
// of a job.
struct Sampling {
    std::vector<std::int64_t> sizes;  // the rows, ascending, no repeats
    std::int64_t treesPerSize = 200;  // in the whole job
    unsigned threadsPerProcess = 1;
    Keys keys = Keys::Dates;
    Method method = Method::Passes;
    // Build every tree by insertion too, not only each row's first (split
    // trees: up to splitCheckLimit).
    bool verifyEveryTree = false;
};

// The trees one process of a job measures: those whose number is `part`
// modulo `parts`, in every row.
struct Share {
    std::int64_t part = 0;
    std::int64_t parts = 1;
};

// How many of each row's `trees` are in `share`.
std::int64_t treesInShare(std::int64_t trees, Share share);

// One process's part of a run, and the figures derived from it: `share`'s
// figures are this process's, the job's are every process's together.
struct MeasurementPlan {
    Sampling sampling;
    std::uint64_t seed = 0;  // the run's, agreed by every process of the job
    Share share;
    // The slow height's cost, measured on the trees of the rows up to
    // cost->upTo; cost->expected only weighs the progress.
    std::optional<CostPlan> cost;

    std::int64_t shareTreesPerSize() const { return treesInShare(sampling.treesPerSize, share); }
    std::int64_t shareTrees() const { return rows() * shareTreesPerSize(); }
    // The threads that measure the share: no more than it has trees.
    std::int64_t shareWorkers() const { return std::min<std::int64_t>(sampling.threadsPerProcess, shareTrees()); }
    std::int64_t jobTrees() const { return rows() * sampling.treesPerSize; }
    std::int64_t rows() const { return static_cast<std::int64_t>(sampling.sizes.size()); }
    bool costed(std::int64_t size) const { return cost && size <= cost->upTo; }
};

// A tree whose height found by the plan's method differs from the tree
// built by insertion.
struct HeightMismatch {
    std::int64_t size = 0;
    std::int64_t tree = 0;
    int found = 0;
    int built = 0;
};

struct Measurement {
    std::vector<HeightCounts> counts;  // by row
    std::vector<CostSums> costs;       // by row; empty in the rows whose cost is not measured
    std::int64_t treesChecked = 0;     // built by insertion too, and found of the same height
    // A height the tree built by insertion contradicts: a verdict, not a
    // fault. The counts are then partial and the run stops there.
    std::optional<HeightMismatch> mismatch = std::nullopt;
};

// Adds `part`'s counts and cost sums, row by row, into `total`, which
// grows to as many rows and heights as either has; keeps total's mismatch,
// else part's.
void addInto(Measurement& total, const Measurement& part);

// Rough cost of one tree of `size` draws, to estimate time left, and of
// one that recomputingHeight also evaluates `evaluations` times.
double treeWork(std::int64_t size, double evaluations = 0, Method method = Method::Passes);
// The work of the whole job, every share's, in the units of treeWork.
double jobWork(const MeasurementPlan& plan);

// How many trees are done, for a progress display polled while a run works.
struct Progress {
    std::atomic<std::int64_t> treesDone{0};
    std::atomic<double> workDone{0};  // in the units of treeWork

    void treeDone(double work);
};

// Builds the plan's share of the trees of each size from keys drawn by
// drawKeys with an engine of its own seeded by treeSeed, and counts their
// heights. Trees are shared among shareWorkers() threads; the counts do not
// depend on how many, and the shares' counts add up to the whole job's.
// `tick` is called about ten times a second from the calling thread while
// the workers run; when it throws, the workers stop after the tree each is
// on and its exception is thrown here. A tree's height is read off its keys' ranks and times
// (TreeHeights.h) where that is faster than building it; the first tree of
// each row, or every tree with verifyEveryTree, is also built by insertion,
// and at a height that differs the workers stop, the measurement holding
// the mismatch (the first found). The trees of the rows up
// to cost->upTo are built and also measured by recomputingHeight. With
// Method::Split the trees are drawn by splitting instead, and the BST
// checked, or measured by recomputingHeight, is built from their pre-order.
Measurement measureHeights(const MeasurementPlan& plan, Progress& progress, const std::function<void()>& tick = {});

// The height of each tree of a plan of one size, measured by one process
// alone, into heights[number], tree 0 first: the very trees measureHeights
// counts, from the same seeds, checked the same way. `heights` holds
// treesPerSize. Returns the mismatch found, if any (heights then partial).
std::optional<HeightMismatch> measureEachHeight(const MeasurementPlan& plan, std::span<int> heights,
                                               Progress& progress, const std::function<void()>& tick = {});

}  // namespace study
