#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "study/math/Wide.h"
#include "study/sampling/Keys.h"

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

// The trees one process of a job measures: those whose number is `part`
// modulo `parts`, in every row.
struct Share {
    std::int64_t part = 0;
    std::int64_t parts = 1;
};

struct MeasurementPlan {
    std::vector<std::int64_t> sizes;  // the rows
    std::int64_t trees = 0;           // per row, in the whole job
    Share share;                      // this process's trees of each row
    std::uint64_t seed = 0;
    unsigned threads = 1;
    Keys keys = Keys::Dates;
    Method method = Method::Passes;
    // Build every tree by insertion too, not only each row's first (split
    // trees: up to splitCheckLimit).
    bool verifyEveryTree = false;
    // The slow height's cost is measured on the trees of the rows up to
    // this size; expectedCosts[row] (E[C_n], or empty) only weighs the progress.
    std::optional<std::int64_t> costUpTo;
    std::vector<double> expectedCosts;
};

struct Measurement {
    std::vector<HeightCounts> counts;  // by row
    std::vector<CostSums> costs;       // by row; empty in the rows whose cost is not measured
    std::int64_t treesChecked = 0;     // built by insertion too, and found of the same height
};

// How many of each row's `trees` are in `share`.
std::int64_t treesInShare(std::int64_t trees, Share share);

// Adds `part`'s counts and cost sums, row by row, into `total`, which
// grows to as many rows and heights as either has.
void addInto(Measurement& total, const Measurement& part);

// Rough cost of one tree of `size` draws, to estimate time left, and of
// one that recomputingHeight also evaluates `evaluations` times.
double treeWork(std::int64_t size, double evaluations = 0, Method method = Method::Passes);
// The work of the whole plan, every share's, in the units of treeWork.
double plannedWork(const MeasurementPlan& plan);

// How many trees are done, for a progress display polled while a run works.
struct Progress {
    std::atomic<std::int64_t> treesDone{0};
    std::atomic<double> workDone{0};  // in the units of treeWork

    void treeDone(double work);
};

// A tree whose height from the passes differs from the tree built by insertion.
struct HeightMismatch {
    std::int64_t size = 0;
    std::int64_t tree = 0;
    int passes = 0;
    int built = 0;
};

// Builds the plan's share of plan.trees trees for each size from keys drawn
// by drawKeys with an engine of its own seeded by treeSeed, and counts their
// heights. Trees are shared among plan.threads workers; the counts do not
// depend on how many, and the shares' counts add up to the whole plan's.
// `tick` is called about ten times a second from the calling thread while
// the workers run. A tree's height is read off its keys' ranks and times
// (TreeHeights.h) where that is faster than building it; the first tree of
// each row, or every tree with verifyEveryTree, is also built by insertion,
// and a height that differs throws HeightMismatch. The trees of the rows up
// to costUpTo are built and also measured by recomputingHeight. With
// Method::Split the trees are drawn by splitting instead, and the BST
// checked, or measured by recomputingHeight, is built from their pre-order.
Measurement measureHeights(const MeasurementPlan& plan, Progress& progress, const std::function<void()>& tick = {});
