#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "study/HeightLaw.h"

// The exact law is computed for sizes up to this; above it a row gives the
// asymptote only.
constexpr std::int64_t exactSizeLimit = 10'000;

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

// Builds `trees` trees for each size, each from `size` random dates drawn
// as randomize draws them (duplicates dropped) from its own engine seeded by
// treeSeed, and counts their heights. Trees are shared among `threads`
// workers; the counts do not depend on how many. `tick` is called about ten
// times a second from the calling thread while the workers run.
std::vector<HeightCounts> measureHeights(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                         std::uint64_t seed, unsigned threads, Progress& progress,
                                         const std::function<void()>& tick = {});

struct Row {
    std::int64_t size = 0;
    std::int64_t trees = 0;
    double mean = 0;
    double sd = 0;  // population
    int min = 0;
    int max = 0;
    std::optional<HeightMoments> exact;
    double z = 0;  // (mean - E[H_n]) / (exact sd / sqrt(trees)); only with `exact`
    // Shares of the trees whose height lies within mean +- 2 sd and +- 3 sd
    // (the measured mean and sd, bounds included).
    double within2 = 0;
    double within3 = 0;
    double asymptote = 0;
};

Row summarizeRow(std::int64_t size, const HeightCounts& counts, const std::optional<HeightMoments>& exact);

// The table printed to standard output, one line per row after a header.
void writeTable(std::ostream& out, const std::vector<Row>& rows);
// The same figures as CSV with a header line; empty cells where a figure is
// not defined.
void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed);

enum class PlotFormat { Svg, Png };
// A gnuplot script that draws the plot on standard output. Everything it
// needs is inline: no file name reaches it. `exactMeans[n]` is E[H_n] for
// n up to its size, for the exact curve.
void writePlotScript(std::ostream& out, const std::vector<Row>& rows,
                     const std::vector<HeightMoments>& exactMeans, PlotFormat terminal,
                     std::int64_t trees, std::uint64_t seed);
