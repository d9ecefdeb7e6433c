#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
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
// Rough cost of one tree of `size` draws, to estimate time left.
double treeWork(std::int64_t size);

// heights[h] = number of trees of height h, one histogram per size.
using HeightCounts = std::vector<std::int64_t>;

// What a tree of size n is built from.
enum class Keys {
    Dates,        // n dates drawn as randomize draws them; a repeated one is dropped
    Permutation,  // the keys 1..n inserted in a uniformly random order
};

// The keys of one tree in insertion order, drawn from `engine`.
void drawKeys(Keys keys, std::int64_t size, RandomEngine& engine, std::vector<Date>& out);

// Builds `trees` trees for each size from keys drawn by drawKeys with an
// engine of its own seeded by treeSeed, and counts their heights. Trees are
// shared among `threads` workers; the counts do not depend on how many.
// `tick` is called about ten times a second from the calling thread while
// the workers run.
std::vector<HeightCounts> measureHeights(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                         std::uint64_t seed, unsigned threads, Progress& progress,
                                         const std::function<void()>& tick = {}, Keys keys = Keys::Dates);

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
};

// `law` may be null: the row then has no exact figures.
Row summarizeRow(std::int64_t size, const HeightCounts& counts, const HeightLaw* law);

// The table printed to standard output, one line per row after a header.
void writeTable(std::ostream& out, const std::vector<Row>& rows);
// The same figures as CSV with a header line; empty cells where a figure is
// not defined.
void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed);

