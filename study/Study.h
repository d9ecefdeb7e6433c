#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <optional>
#include <vector>

#include "dates/Date.h"

#include "study/GoodnessOfFit.h"
#include "study/HeightLaw.h"

// Reed's constants: E[H_n] = alpha ln n - beta ln ln n + O(1).
constexpr double reedAlpha = 4.31107040700100;
constexpr double reedBeta = 1.95302570335815;
// alpha ln n - beta ln ln n; not defined below n = 2 (returns NaN).
double heightAsymptote(std::int64_t n);

// Sizes from `from`, `perDecade` to a factor of ten, rounded to integers,
// up to `to` inclusive; repeats after rounding are dropped.
std::vector<std::int64_t> logSpacedSizes(std::int64_t from, std::int64_t to, int perDecade);

// The seed of tree `tree` of size `size` in a run seeded `runSeed`. Rows do
// not share trees: tree i of one size is not a prefix of tree i of another.
std::uint64_t treeSeed(std::uint64_t runSeed, std::int64_t size, std::int64_t tree);

// Number of distinct dates randomize can draw: no tree holds more.
std::int64_t distinctRandomDates();

// How many trees are done, for a progress display polled while a run works.
struct Progress {
    std::atomic<std::int64_t> treesDone{0};
    std::atomic<double> workDone{0};  // in the units of treeWork
};
// Rough cost of one tree of `size` draws, to estimate time left, and of
// one that recomputingHeight also evaluates `evaluations` times.
double treeWork(std::int64_t size, double evaluations = 0);

// heights[h] = number of trees of height h, one histogram per size.
using HeightCounts = std::vector<std::int64_t>;

// What a tree of size n is built from.
enum class Keys {
    Dates,        // n dates drawn as randomize draws them; a repeated one is dropped
    Permutation,  // the keys 1..n inserted in a uniformly random order
};

// Sums of the evaluations that recomputingHeight makes on a row's trees,
// by tree height: exact, so the same whichever worker built which tree.
__extension__ typedef unsigned __int128 CostSum;
struct CostSums {
    std::vector<CostSum> evaluations;  // [h]: over the trees of height h
    std::vector<CostSum> squares;      // [h]: of each tree's evaluations squared
};

// Asks measureHeights for the cost of the slow height on the trees of the
// rows of size at most `upTo`; `expected` (E[C_n] by row, or empty) only
// weighs the progress.
struct CostRequest {
    std::int64_t upTo = 0;
    std::vector<double> expected;
    std::vector<CostSums> byRow;  // filled in by measureHeights
};

// The keys of one tree in insertion order, drawn from `engine`.
void drawKeys(Keys keys, std::int64_t size, RandomEngine& engine, std::vector<Date>& out);
// The keys 1..size in a uniformly random order (Fisher-Yates), drawn as
// drawKeys draws them in permutation mode.
void randomOrder(std::int64_t size, RandomEngine& engine, std::vector<std::uint32_t>& out);

// A tree whose height from the passes differs from the tree built by insertion.
struct HeightMismatch {
    std::int64_t size = 0;
    std::int64_t tree = 0;
    int passes = 0;
    int built = 0;
};

// Builds `trees` trees for each size from keys drawn by drawKeys with an
// engine of its own seeded by treeSeed, and counts their heights. Trees are
// shared among `threads` workers; the counts do not depend on how many.
// `tick` is called about ten times a second from the calling thread while
// the workers run. A tree's height is read off its keys' ranks and times
// (TreeHeights.h) where that is faster than building it; the first tree of
// each row, or every tree with `verifyEveryTree`, is also built by insertion,
// and a height that differs throws HeightMismatch. With `cost`, the trees of
// its rows are built and also measured by recomputingHeight.
std::vector<HeightCounts> measureHeights(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                         std::uint64_t seed, unsigned threads, Progress& progress,
                                         const std::function<void()>& tick = {}, Keys keys = Keys::Dates,
                                         CostRequest* cost = nullptr, bool verifyEveryTree = false);

// The slow height's cost over a row's trees.
struct CostFigures {
    double mean = 0;      // evaluations per tree
    double se = 0;        // standard error of the mean (sample sd / sqrt(trees))
    double exact = 0;     // E[C_n]
    double topShare = 0;  // share of all the evaluations made on the tallest 1% of the trees
    double exponent = std::numeric_limits<double>::quiet_NaN();  // d ln E[C_n] / d ln n from the row before
};

// `counts` are the row's heights, `sums` its costs by height.
CostFigures summarizeCosts(const HeightCounts& counts, const CostSums& sums, double exact);

struct Row {
    std::int64_t size = 0;
    std::int64_t trees = 0;
    double mean = 0;
    double sd = 0;  // population
    int min = 0;
    int max = 0;
    std::optional<HeightMoments> exact;
    double z = 0;  // (mean - E[H_n]) / (exact sd / sqrt(trees)); only with `exact`
    std::optional<GoodnessOfFit> fit;  // the heights against the exact law
    // Shares of the trees whose height lies within mean +- 2 sd and +- 3 sd
    // (the measured mean and sd, bounds included).
    double within2 = 0;
    double within3 = 0;
    double asymptote = 0;
    std::optional<CostFigures> cost;  // rows up to --cost-max with --cost
};

// `law` may be null: the row then has no exact figures.
Row summarizeRow(std::int64_t size, const HeightCounts& counts, const HeightLaw* law);
// Sets each cost row's exponent from its exact cost and the cost row's before.
void addCostExponents(std::vector<Row>& rows);

// The table printed to standard output, one line per row after a header.
// The cost columns are there when some row has cost figures.
void writeTable(std::ostream& out, const std::vector<Row>& rows);
// The same figures as CSV with a header line; empty cells where a figure is
// not defined. The cost columns, before the seed, as in the table.
void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed);

