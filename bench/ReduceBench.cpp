// The one reduction a job of bst-heights makes once its ranks are done:
// every rank's height counts and 128-bit cost sums added up on rank 0.
// Run it under mpirun -n K; rank 0 prints the median time of a reduction
// and, as the reference, the time of the same sums added in one process.
//
//   reduce_bench [ROWS [HEIGHTS [REPEATS]]]   (default 1000 rows of 120 heights, 50 repeats)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "study/run/Job.h"

namespace {

// Every row as tall as a tree of 10^12 keys reaches, and its cost sums on
// half as many heights: more than any run holds.
study::Measurement filled(std::size_t rows, std::size_t heights, int rank) {
    study::Measurement m{std::vector<study::HeightCounts>(rows), std::vector<study::CostSums>(rows)};
    for (std::size_t row = 0; row < rows; ++row) {
        m.counts[row].assign(heights, rank + 1);
        m.costs[row].evaluations.assign(heights / 2, study::UInt128{1} << 70);
        m.costs[row].squares.assign(heights / 2, study::UInt128{3} << 100);
    }
    return m;
}

// The same sums in one process: the ranks' measurements added row by row.
study::Measurement addedHere(const std::vector<study::Measurement>& parts) {
    study::Measurement total = parts[0];
    for (std::size_t p = 1; p < parts.size(); ++p) {
        study::addInto(total, parts[p]);
    }
    return total;
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    study::Job job(argc, argv);
    const std::size_t rows = argc > 1 ? std::stoul(argv[1]) : 1000;
    const std::size_t heights = argc > 2 ? std::stoul(argv[2]) : 120;
    const int repeats = argc > 3 ? std::stoi(argv[3]) : 50;
    const study::Measurement mine = filled(rows, heights, job.rank());
    std::vector<double> reductions;
    study::Measurement reduced;
    for (int r = 0; r < repeats; ++r) {
        job.sum(0);  // every rank starts together
        const auto start = std::chrono::steady_clock::now();
        reduced = job.reduce(mine);
        reductions.push_back(milliseconds(std::chrono::steady_clock::now() - start));
    }
    if (!job.leads()) {
        return 0;
    }
    std::vector<study::Measurement> parts;
    for (int rank = 0; rank < job.ranks(); ++rank) {
        parts.push_back(filled(rows, heights, rank));
    }
    std::vector<double> local;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const study::Measurement total = addedHere(parts);
        local.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        if (total.counts != reduced.counts || total.costs.back().squares != reduced.costs.back().squares) {
            std::fprintf(stderr, "reduce_bench: the reduction's sums differ from the ones added here\n");
            return 1;
        }
    }
    const double megabytes = static_cast<double>(rows * (heights * 8 + heights / 2 * 32)) / 1e6;
    std::printf("%d ranks, %zu rows of %zu heights (%.2f MB a rank): one reduction %.3f ms (median of %d), "
                "the same sums added in one process %.3f ms\n",
                job.ranks(), rows, heights, megabytes, median(reductions), repeats, median(local));
    return 0;
}
