// One random tree's height as bst-heights measures it: built by insertion
// as the programs build it (BST::insert, then BST::height), or read off the
// keys' ranks and times by the passes, on the same draws (both count the
// drawing of the keys), or by recursive splitting, which draws no keys and
// a few percent of the nodes. keys_per_second is the keys handled a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "study/sampling/Keys.h"
#include "study/sampling/SplitHeights.h"
#include "study/sampling/TreeHeights.h"
#include "tree/BST.h"

namespace {

void insertion(benchmark::State& state, study::Keys keys) {
    const std::int64_t n = state.range(0);
    RandomEngine engine;
    std::vector<Date> drawn;
    BST tree;
    std::int64_t tree_number = 0;
    for (auto _ : state) {
        engine.seed(study::treeSeed(1, n, tree_number++));
        study::drawKeys(keys, n, engine, drawn);
        study::buildTree(tree, drawn);
        benchmark::DoNotOptimize(tree.height());
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

void passes(benchmark::State& state, study::Keys keys) {
    const std::int64_t n = state.range(0);
    RandomEngine engine;
    study::HeightPasses heights;
    std::int64_t tree_number = 0;
    for (auto _ : state) {
        engine.seed(study::treeSeed(1, n, tree_number++));
        benchmark::DoNotOptimize(heights.height(keys, n, engine));
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

// The dates path with std::sort in place of the radix sort.
void passesStdSort(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    RandomEngine engine;
    std::vector<Date> drawn;
    std::vector<std::uint64_t> slots;
    std::vector<std::uint32_t> stack;
    std::int64_t tree_number = 0;
    for (auto _ : state) {
        engine.seed(study::treeSeed(1, n, tree_number++));
        slots.resize(static_cast<std::size_t>(n));
        Date date;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            randomize(date, engine);
            slots[i] = (study::dateCode(date) << 32) | i;
        }
        benchmark::DoNotOptimize(study::heightFromDraws(slots, stack));
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

void split(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    std::int64_t tree_number = 0;
    double drawn = 0;
    for (auto _ : state) {
        study::SplitTree tree(1, n, tree_number++);
        benchmark::DoNotOptimize(tree.height());
        drawn += static_cast<double>(tree.nodesDrawn());
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["nodes_drawn"] = drawn / static_cast<double>(n) / static_cast<double>(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t n = 10; n <= 10'000'000; n *= 10) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(insertion, dates, study::Keys::Dates)->Apply(sizes);
BENCHMARK_CAPTURE(passes, dates, study::Keys::Dates)->Apply(sizes);
BENCHMARK(passesStdSort)->Name("passes_std_sort/dates")->Apply(sizes);
BENCHMARK_CAPTURE(insertion, permutation, study::Keys::Permutation)->Apply(sizes);
BENCHMARK_CAPTURE(passes, permutation, study::Keys::Permutation)->Apply(sizes);
// Splitting reaches past what the passes can hold: to 10^12 (minutes a tree).
BENCHMARK(split)->Name("split/permutation")->Apply(sizes)->Arg(100'000'000)->Arg(1'000'000'000)
    ->Arg(10'000'000'000)->Arg(100'000'000'000)->Arg(1'000'000'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
