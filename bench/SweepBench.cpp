// The exact law's sweep timed beside what SweepCost foresees for it before
// it runs: foreseen_ratio is the measured seconds over the foreseen ones
// (about 1 on the machine its constants were fitted on), and
// worst_share_gap the largest gap, over the levels, between the share of
// the sweep's time each level has reached and the share foreseen for it,
// which is what the progress bar counts down at the pace it measures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "study/math/HeightLaw.h"
#include "study/math/SweepCost.h"

namespace {

void sweep(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::vector<double> foreseen = study::foreseenSweepSeconds(n);
    double ratio = 0;
    double worstGap = 0;
    for (auto _ : state) {
        std::vector<double> reached;
        const auto start = std::chrono::steady_clock::now();
        study::sweepHeightLevels(n, [&](int, std::span<const std::uint64_t>) {
            reached.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        });
        ratio = reached.back() / foreseen.back();
        for (std::size_t h = 0; h < reached.size() && h < foreseen.size(); ++h) {
            worstGap = std::max(worstGap, std::fabs(reached[h] / reached.back() - foreseen[h] / foreseen.back()));
        }
    }
    state.counters["foreseen_s"] = foreseen.back();
    state.counters["foreseen_ratio"] = ratio;
    state.counters["worst_share_gap"] = worstGap;
}

BENCHMARK(sweep)->Name("exact_law_sweep")->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
