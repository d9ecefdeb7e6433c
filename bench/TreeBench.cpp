// Our unbalanced tree side by side with std::set<Date> (a red-black tree) on
// the same random dates, drawn as randomize draws them. Each benchmark times
// both in every iteration, alternating which goes first, and reports our
// time as the benchmark's own with the ratio as a counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Date> randomDates(std::size_t count, std::uint64_t seed) {
    seedRandom(seed);
    std::vector<Date> dates(count);
    for (Date& date : dates) {
        randomize(date);
    }
    return dates;
}

// 1/1/1, 1/1/2, ...: inserted in this order they make a chain.
std::vector<Date> ascendingDates(std::int32_t count) {
    std::vector<Date> dates;
    for (std::int32_t year = 1; year <= count; ++year) {
        dates.push_back(Date{year, 1, 1});
    }
    return dates;
}

template <class Work>
double secondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `ours` and `theirs` once per iteration in alternating order; `ours`
// is the benchmark's time. `reset` runs untimed after both.
template <class Ours, class Theirs, class Reset>
void sideBySide(benchmark::State& state, Ours&& ours, Theirs&& theirs, Reset&& reset,
                const char* ratioName, double operations) {
    double oursTotal = 0;
    double theirsTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double o = 0;
        double t = 0;
        if (oursFirst) {
            o = secondsOf(ours);
            t = secondsOf(theirs);
        } else {
            t = secondsOf(theirs);
            o = secondsOf(ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(o);
        oursTotal += o;
        theirsTotal += t;
        reset();
    }
    state.counters[ratioName] = oursTotal / theirsTotal;
    state.counters["ns_per_op"] = 1e9 * oursTotal / (operations * static_cast<double>(state.iterations()));
    state.counters["other_ns_per_op"] =
        1e9 * theirsTotal / (operations * static_cast<double>(state.iterations()));
}

// T: N random insertions, then N fresh random removals (mostly misses, as
// in the program), per operation.
void timeTest(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<Date> inserted = randomDates(n, 1);
    const std::vector<Date> removed = randomDates(n, 2);
    BST tree;
    std::set<Date> set;
    sideBySide(
        state,
        [&] {
            for (const Date& d : inserted) tree.insert(d);
            for (const Date& d : removed) tree.remove(d);
            benchmark::DoNotOptimize(tree.root());
        },
        [&] {
            for (const Date& d : inserted) set.insert(d);
            for (const Date& d : removed) set.erase(d);
            benchmark::DoNotOptimize(set.size());
        },
        [&] {
            tree.clear();
            set.clear();
        },
        "vs_set", 2.0 * static_cast<double>(n));
}
BENCHMARK(timeTest)->Name("TimeTest")->Arg(1'000)->Arg(100'000)->Arg(1'000'000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// E: 200 × (clear, n random insertions, height); std::set does the same
// clears and insertions, and has no height to compute.
void experiment(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<Date> dates = randomDates(200 * n, 3);
    BST tree;
    std::set<Date> set;
    int heights = 0;
    sideBySide(
        state,
        [&] {
            for (std::size_t t = 0; t < 200; ++t) {
                tree.clear();
                for (std::size_t k = t * n; k < (t + 1) * n; ++k) tree.insert(dates[k]);
                heights += tree.height();
            }
            tree.clear();
        },
        [&] {
            for (std::size_t t = 0; t < 200; ++t) {
                set.clear();
                for (std::size_t k = t * n; k < (t + 1) * n; ++k) set.insert(dates[k]);
                benchmark::DoNotOptimize(set.size());
            }
            set.clear();
        },
        [] {}, "vs_set", 200.0 * static_cast<double>(n));
    benchmark::DoNotOptimize(heights);
}
BENCHMARK(experiment)->Name("Experiment")->Arg(1'000)->Arg(100'000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// What the level-by-level height is measured against: the textbook recursion.
int recursiveHeight(const TreeNode* node) {
    return node == nullptr ? 0 : 1 + std::max(recursiveHeight(node->left.get()), recursiveHeight(node->right.get()));
}

const BST& randomTree() {
    static BST tree;
    if (tree.size() == 0) {
        for (const Date& d : randomDates(1'000'000, 4)) tree.insert(d);
    }
    return tree;
}

// Ascending insertion is quadratic: built once per run.
const BST& chain() {
    static BST tree;
    if (tree.size() == 0) {
        for (const Date& d : ascendingDates(100'000)) tree.insert(d);
    }
    return tree;
}

void heightOfRandomTree(benchmark::State& state) {
    const BST& tree = randomTree();
    int h = 0;
    int recursive = 0;
    sideBySide(
        state, [&] { h = tree.height(); }, [&] { recursive = recursiveHeight(tree.root()); }, [] {},
        "vs_recursive", static_cast<double>(tree.size()));
    if (h != recursive) state.SkipWithError("the two heights differ");
    state.counters["height"] = h;
}
BENCHMARK(heightOfRandomTree)->Name("Height/random_1e6")->UseManualTime()->Unit(benchmark::kMillisecond);

void heightOfChain(benchmark::State& state) {
    const BST& tree = chain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.height());
    }
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(tree.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(heightOfChain)->Name("Height/chain_1e5")->Unit(benchmark::kMillisecond);

// clear, rebuilt untimed before every iteration; std::set's clear beside it.
// The rebuild takes far longer than the clear (quadratic for the chain), so
// these run a fixed number of iterations.
template <class Fill>
void clearOf(benchmark::State& state, Fill fill, std::size_t dates) {
    BST tree;
    std::set<Date> set;
    fill(tree, set);
    sideBySide(
        state, [&] { tree.clear(); }, [&] { set.clear(); }, [&] { fill(tree, set); }, "vs_set",
        static_cast<double>(dates));
}

auto fillBoth(const std::vector<Date>& dates) {
    return [&dates](BST& tree, std::set<Date>& set) {
        for (const Date& d : dates) {
            tree.insert(d);
            set.insert(d);
        }
    };
}

void clearRandom(benchmark::State& state) {
    const std::vector<Date> dates = randomDates(1'000'000, 5);
    clearOf(state, fillBoth(dates), dates.size());
}
BENCHMARK(clearRandom)->Name("Clear/random_1e6")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void clearChain(benchmark::State& state) {
    const std::vector<Date> dates = ascendingDates(20'000);
    clearOf(state, fillBoth(dates), dates.size());
}
BENCHMARK(clearChain)->Name("Clear/chain_2e4")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The slow height: evaluations per second on random trees of 1000 dates.
void recomputingRandom(benchmark::State& state) {
    std::vector<BST> trees(20);
    std::uint64_t seed = 6;
    for (BST& tree : trees) {
        for (const Date& d : randomDates(1000, seed++)) tree.insert(d);
    }
    std::uint64_t evaluations = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        std::uint64_t count = 0;
        benchmark::DoNotOptimize(trees[next].recomputingHeight(count));
        evaluations += count;
        next = (next + 1) % trees.size();
    }
    state.counters["evaluations_per_s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
    state.counters["time_per_eval"] = benchmark::Counter(static_cast<double>(evaluations),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(recomputingRandom)->Name("RecomputingHeight/random_1000")->Unit(benchmark::kMicrosecond);

// A chain of k dates: the root's k − 1 descendants cost 3·2^(k−1) − 2
// evaluations and its empty side one more, so each added date doubles it.
void recomputingChain(benchmark::State& state) {
    const auto k = static_cast<std::int32_t>(state.range(0));
    BST tree;
    for (const Date& d : ascendingDates(k)) tree.insert(d);
    std::uint64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.recomputingHeight(count));
    }
    if (count != 3 * (std::uint64_t{1} << (k - 1)) - 1) state.SkipWithError("unexpected evaluation count");
    state.counters["evaluations"] = static_cast<double>(count);
    state.counters["time_per_eval"] = benchmark::Counter(static_cast<double>(count),
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(recomputingChain)->Name("RecomputingHeight/chain")->DenseRange(20, 26)->Unit(benchmark::kMillisecond);

// The random source against the usual alternatives, per date, and a small
// tree's insertion beside them.
void randomizeOurs(benchmark::State& state) {
    Date d;
    for (auto _ : state) {
        randomize(d);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(randomizeOurs)->Name("RandomDate/randomize");

void randomizeWithRand(benchmark::State& state) {
    std::srand(1);
    Date d;
    for (auto _ : state) {
        d.year = std::rand() % 32768;
        d.month = std::rand() % 12 + 1;
        d.day = std::rand() % monthLength(d.month, d.year) + 1;
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(randomizeWithRand)->Name("RandomDate/std_rand");

void randomizeWithMt19937(benchmark::State& state) {
    std::mt19937 engine(1);
    std::uniform_int_distribution<std::int32_t> draw(0, 32767);
    Date d;
    for (auto _ : state) {
        d.year = draw(engine);
        d.month = draw(engine) % 12 + 1;
        d.day = draw(engine) % monthLength(d.month, d.year) + 1;
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(randomizeWithMt19937)->Name("RandomDate/mt19937_distribution");

}  // namespace

BENCHMARK_MAIN();
