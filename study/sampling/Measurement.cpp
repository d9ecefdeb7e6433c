#include "study/sampling/Measurement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "study/sampling/SplitHeights.h"
#include "study/sampling/TreeHeights.h"
#include "threads/Workers.h"
#include "tree/BST.h"

namespace study {

std::int64_t treesInShare(std::int64_t trees, Share share) {
    const auto [part, parts] = share;
    return trees > part ? (trees - part - 1) / parts + 1 : 0;
}

namespace {

template <class T>
void addInto(std::vector<T>& total, const std::vector<T>& part) {
    if (total.size() < part.size()) {
        total.resize(part.size());
    }
    for (std::size_t h = 0; h < part.size(); ++h) {
        total[h] += part[h];
    }
}

}  // namespace

void addInto(Measurement& total, const Measurement& part) {
    total.counts.resize(std::max(total.counts.size(), part.counts.size()));
    total.costs.resize(std::max(total.costs.size(), part.costs.size()));
    for (std::size_t row = 0; row < part.counts.size(); ++row) {
        addInto(total.counts[row], part.counts[row]);
    }
    for (std::size_t row = 0; row < part.costs.size(); ++row) {
        addInto(total.costs[row].evaluations, part.costs[row].evaluations);
        addInto(total.costs[row].squares, part.costs[row].squares);
    }
    total.treesChecked += part.treesChecked;
    if (!total.mismatch) {
        total.mismatch = part.mismatch;
    }
}

double treeWork(std::int64_t size, double evaluations, Method method) {
    const auto n = static_cast<double>(size);
    // An evaluation takes about a quarter of an insertion's step; splitting
    // draws some 5% of the nodes, at about an insertion's step each.
    switch (method) {
        case Method::Passes:
            return n * std::log2(n + 2) + evaluations / 4;
        case Method::Split:
            return n / 20 + evaluations / 4;
    }
    return 0;
}

namespace {

double rowWork(const MeasurementPlan& plan, std::size_t row) {
    const std::int64_t size = plan.sampling.sizes[row];
    return treeWork(size, plan.costed(size) ? plan.cost->expected[row] : 0, plan.sampling.method);
}

}  // namespace

double jobWork(const MeasurementPlan& plan) {
    double work = 0;
    for (std::size_t row = 0; row < plan.sampling.sizes.size(); ++row) {
        work += rowWork(plan, row) * static_cast<double>(plan.sampling.treesPerSize);
    }
    return work;
}

void Progress::treeDone(double work) {
    treesDone.fetch_add(1, std::memory_order_relaxed);
    // atomic<double>::fetch_add is not in every standard library yet.
    double before = workDone.load(std::memory_order_relaxed);
    while (!workDone.compare_exchange_weak(before, before + work, std::memory_order_relaxed)) {
    }
}

namespace {

// One worker's trees, its arrays reused from tree to tree, and its share of
// the counts and sums.
class Worker {
public:
    explicit Worker(const MeasurementPlan& plan)
        : plan_(plan),
          measured_{std::vector<HeightCounts>(plan.sampling.sizes.size()),
                    std::vector<CostSums>(plan.sampling.sizes.size())} {}

    void measure(std::size_t row, std::int64_t number) {
        const std::int64_t size = plan_.sampling.sizes[row];
        switch (plan_.sampling.method) {
            case Method::Passes:
                measureByPasses(row, size, number);
                return;
            case Method::Split:
                measureBySplitting(row, size, number);
                return;
        }
    }

    const Measurement& measured() const { return measured_; }
    // The height of the tree measured last.
    int lastHeight() const { return lastHeight_; }

private:
    // Built by insertion as well: the first tree of each row, or every one.
    bool checked(std::int64_t number) const { return number == 0 || plan_.sampling.verifyEveryTree; }

    void measureByPasses(std::size_t row, std::int64_t size, std::int64_t number) {
        const bool withCost = plan_.costed(size);
        // The passes are faster than building the tree at every size
        // (bench/HeightBench.cpp), the smallest included.
        const bool byPasses = !withCost && size <= HeightPasses::largestSize;
        int height = -1;
        if (byPasses) {
            engine_.seed(treeSeed(plan_.seed, size, number));
            height = passes_.height(plan_.sampling.keys, size, engine_);
        }
        std::uint64_t evaluations = 0;
        if (!byPasses || checked(number)) {
            engine_.seed(treeSeed(plan_.seed, size, number));
            drawKeys(plan_.sampling.keys, size, engine_, drawn_);
            buildTree(tree_, drawn_);
            height = builtHeight({size, number, height}, withCost ? &evaluations : nullptr);
            if (byPasses) {
                // A tree built only to check the passes: its keys go too.
                drawn_ = {};
            }
        }
        count(row, height, withCost, evaluations);
    }

    void measureBySplitting(std::size_t row, std::int64_t size, std::int64_t number) {
        const bool withCost = plan_.costed(size);
        SplitTree split(plan_.seed, size, number);
        int height = split.height();
        std::uint64_t evaluations = 0;
        if (withCost || (checked(number) && size <= splitCheckLimit)) {
            split.preOrder(splitKeys_);
            buildTree(tree_, splitKeys_);
            height = builtHeight({size, number, height}, withCost ? &evaluations : nullptr);
        }
        count(row, height, withCost, evaluations);
    }

    // A tree's height as the plan's method found it; negative: not found.
    struct Found {
        std::int64_t size;
        std::int64_t tree;
        int height;
    };

    // The height of tree_, which is then cleared: checked against the
    // height found, recomputingHeight's evaluations counted into
    // `evaluations` when asked for.
    int builtHeight(const Found& found, std::uint64_t* evaluations) {
        const int height = tree_.height();
        if (found.height >= 0) {
            if (found.height != height) {
                if (!measured_.mismatch) {
                    measured_.mismatch = HeightMismatch{found.size, found.tree, found.height, height};
                }
            } else {
                ++measured_.treesChecked;
            }
        }
        if (evaluations != nullptr) {
            tree_.recomputingHeight(*evaluations);
        }
        tree_.clear();
        return height;
    }

    void count(std::size_t row, int height, bool withCost, std::uint64_t evaluations) {
        lastHeight_ = height;
        const auto h = static_cast<std::size_t>(height);
        HeightCounts& counts = measured_.counts[row];
        if (counts.size() <= h) {
            counts.resize(h + 1);
        }
        ++counts[h];
        if (withCost) {
            CostSums& sums = measured_.costs[row];
            if (sums.evaluations.size() <= h) {
                sums.evaluations.resize(h + 1);
                sums.squares.resize(h + 1);
            }
            sums.evaluations[h] += evaluations;
            sums.squares[h] += UInt128{evaluations} * evaluations;
        }
    }

    const MeasurementPlan& plan_;
    Measurement measured_;
    BST tree_;
    RandomEngine engine_;
    std::vector<Date> drawn_;
    HeightPasses passes_;
    std::vector<std::int64_t> splitKeys_;
    int lastHeight_ = 0;
};

// Sums of the workers' counts: the same whichever worker built which tree.
Measurement merged(const std::vector<std::unique_ptr<Worker>>& crew, std::size_t rows) {
    Measurement measurement{std::vector<HeightCounts>(rows), std::vector<CostSums>(rows)};
    for (const auto& worker : crew) {
        addInto(measurement, worker->measured());
    }
    return measurement;
}

// Each tree measured, by its row, its number and its height, from the
// worker that measured it.
using TreeMeasured = std::function<void(std::size_t row, std::int64_t number, int height)>;

Measurement measureTrees(const MeasurementPlan& plan, Progress& progress, const std::function<void()>& tick,
                         const TreeMeasured& measured) {
    const std::vector<std::int64_t>& sizes = plan.sampling.sizes;
    // The largest trees go first, so no worker is left with one at the end.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    const std::int64_t trees = plan.shareTreesPerSize();
    const std::int64_t tasks = plan.shareTrees();
    const auto workers = static_cast<unsigned>(plan.shareWorkers());

    std::vector<std::unique_ptr<Worker>> crew;
    for (unsigned w = 0; w < workers; ++w) {
        crew.push_back(std::make_unique<Worker>(plan));
    }
    threads::runTasks(
        tasks, workers,
        [&](unsigned w, std::int64_t task) {
            const std::size_t row = order[static_cast<std::size_t>(task / trees)];
            const std::int64_t number = plan.share.part + task % trees * plan.share.parts;
            crew[w]->measure(row, number);
            if (crew[w]->measured().mismatch) {
                return false;  // the others stop at a mismatch too
            }
            if (measured) {
                measured(row, number, crew[w]->lastHeight());
            }
            progress.treeDone(rowWork(plan, row));
            return true;
        },
        tick);
    return merged(crew, sizes.size());
}

}  // namespace

Measurement measureHeights(const MeasurementPlan& plan, Progress& progress, const std::function<void()>& tick) {
    return measureTrees(plan, progress, tick, {});
}

std::optional<HeightMismatch> measureEachHeight(const MeasurementPlan& plan, std::span<int> heights,
                                               Progress& progress, const std::function<void()>& tick) {
    return measureTrees(plan, progress, tick, [&](std::size_t, std::int64_t number, int height) {
               heights[static_cast<std::size_t>(number)] = height;
           }).mismatch;
}

}  // namespace study
