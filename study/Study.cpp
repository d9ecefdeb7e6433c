#include "study/Study.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <ostream>
#include <string>

#include "dates/Date.h"
#include "study/JoinedThreads.h"
#include "tree/BST.h"

double heightAsymptote(std::int64_t n) {
    if (n < 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double ln = std::log(static_cast<double>(n));
    return reedAlpha * ln - reedBeta * std::log(ln);
}

std::vector<std::int64_t> logSpacedSizes(std::int64_t from, std::int64_t to, int perDecade) {
    std::vector<std::int64_t> sizes;
    for (int i = 0;; ++i) {
        // Each size from `from` directly, so rounding does not accumulate.
        const double exact = static_cast<double>(from) * std::pow(10.0, static_cast<double>(i) / perDecade);
        if (exact > static_cast<double>(to) * (1 + 1e-12)) {
            break;
        }
        const auto size = std::min(to, static_cast<std::int64_t>(std::llround(exact)));
        if (sizes.empty() || sizes.back() != size) {
            sizes.push_back(size);
        }
    }
    return sizes;
}

namespace {

// splitmix64's finaliser: nearby inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t treeSeed(std::uint64_t runSeed, std::int64_t size, std::int64_t tree) {
    return mix(mix(mix(runSeed) ^ static_cast<std::uint64_t>(size)) ^ static_cast<std::uint64_t>(tree));
}

std::int64_t distinctRandomDates() {
    // Years 0..32767, every day of every month.
    std::int64_t days = 0;
    for (std::int32_t year = 0; year <= 32767; ++year) {
        days += isLeapYear(year) ? 366 : 365;
    }
    return days;
}

double treeWork(std::int64_t size) {
    const auto n = static_cast<double>(size);
    return n * std::log2(n + 2);
}

std::vector<HeightCounts> measureHeights(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                         std::uint64_t seed, unsigned threads, Progress& progress,
                                         const std::function<void()>& tick) {
    // The largest trees go first, so no worker is left with one at the end.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * std::max<std::int64_t>(trees, 0);
    const unsigned workers = static_cast<unsigned>(
        std::clamp<std::int64_t>(tasks, 1, std::max(1U, threads)));

    std::vector<std::vector<HeightCounts>> local(workers, std::vector<HeightCounts>(sizes.size()));
    std::atomic<std::int64_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = workers;

    auto work = [&](unsigned worker) {
        try {
            BST tree;
            RandomEngine engine;
            Date date;
            for (std::int64_t task; !failed && (task = next.fetch_add(1)) < tasks;) {
                const std::size_t row = order[static_cast<std::size_t>(task / trees)];
                const std::int64_t size = sizes[row];
                engine.seed(treeSeed(seed, size, task % trees));
                tree.clear();
                for (std::int64_t i = 0; i < size; ++i) {
                    randomize(date, engine);
                    tree.insert(date);
                }
                const auto height = static_cast<std::size_t>(tree.height());
                HeightCounts& counts = local[worker][row];
                if (counts.size() <= height) {
                    counts.resize(height + 1);
                }
                ++counts[height];
                progress.treesDone.fetch_add(1, std::memory_order_relaxed);
                // atomic<double>::fetch_add is not in every standard library yet.
                double before = progress.workDone.load(std::memory_order_relaxed);
                while (!progress.workDone.compare_exchange_weak(before, before + treeWork(size),
                                                                std::memory_order_relaxed)) {
                }
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
            failed = true;
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    {
        JoinedThreads pool;
        for (unsigned w = 0; w < workers; ++w) {
            pool.start(work, w);
        }
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            if (tick) {
                lock.unlock();
                tick();
                lock.lock();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }

    // Sums of counts: the same whichever worker built which tree.
    std::vector<HeightCounts> counts(sizes.size());
    for (const auto& mine : local) {
        for (std::size_t row = 0; row < sizes.size(); ++row) {
            HeightCounts& total = counts[row];
            if (total.size() < mine[row].size()) {
                total.resize(mine[row].size());
            }
            for (std::size_t h = 0; h < mine[row].size(); ++h) {
                total[h] += mine[row][h];
            }
        }
    }
    return counts;
}

Row summarizeRow(std::int64_t size, const HeightCounts& counts, const std::optional<HeightMoments>& exact) {
    Row row;
    row.size = size;
    row.exact = exact;
    row.asymptote = heightAsymptote(size);
    long double sum = 0;
    bool seen = false;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        if (counts[h] == 0) {
            continue;
        }
        row.trees += counts[h];
        sum += static_cast<long double>(counts[h]) * static_cast<long double>(h);
        row.max = static_cast<int>(h);
        if (!seen) {
            row.min = static_cast<int>(h);
            seen = true;
        }
    }
    if (row.trees == 0) {
        return row;
    }
    const auto trees = static_cast<long double>(row.trees);
    const long double mean = sum / trees;
    long double squares = 0;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = static_cast<long double>(h) - mean;
        squares += static_cast<long double>(counts[h]) * d * d;
    }
    const long double sd = std::sqrt(squares / trees);
    std::int64_t in2 = 0;
    std::int64_t in3 = 0;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = std::fabs(static_cast<long double>(h) - mean);
        in2 += d <= 2 * sd ? counts[h] : 0;
        in3 += d <= 3 * sd ? counts[h] : 0;
    }
    row.mean = static_cast<double>(mean);
    row.sd = static_cast<double>(sd);
    row.within2 = static_cast<double>(in2 / trees);
    row.within3 = static_cast<double>(in3 / trees);
    if (exact) {
        const long double error = exact->sd / std::sqrt(trees);
        const long double off = mean - exact->mean;
        // Sizes 1 and 2 have one height only: no spread to measure against.
        row.z = static_cast<double>(error > 0    ? off / error
                                    : off == 0 ? 0.0L
                                               : std::copysign(std::numeric_limits<long double>::infinity(), off));
    }
    return row;
}

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof buffer} - 1)));
}

// Shortest text that reads back as the same double; empty when undefined.
std::string csvNumber(double value) {
    if (std::isnan(value)) {
        return {};
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<Row>& rows) {
    out << format("%10s %7s %9s %7s %4s %4s %10s %9s %7s %6s %6s %9s\n", "n", "trees", "mean", "sd", "min",
                  "max", "E[H_n]", "sd[H_n]", "z", "in2sd", "in3sd", "asymptote");
    for (const Row& row : rows) {
        out << format("%10lld %7lld %9.4f %7.4f %4d %4d ", static_cast<long long>(row.size),
                      static_cast<long long>(row.trees), row.mean, row.sd, row.min, row.max);
        if (row.exact) {
            out << format("%10.6Lf %9.6Lf %7.2f ", row.exact->mean, row.exact->sd, row.z);
        } else {
            out << format("%-28s ", "  exact law not computed");
        }
        out << format("%6.4f %6.4f ", row.within2, row.within3);
        out << (std::isnan(row.asymptote) ? format("%9s", "-") : format("%9.4f", row.asymptote)) << '\n';
    }
}

void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed) {
    out << "n,trees,mean,sd,min,max,exact_mean,exact_sd,z,within_2sd,within_3sd,asymptote,seed\n";
    for (const Row& row : rows) {
        out << row.size << ',' << row.trees << ',' << csvNumber(row.mean) << ',' << csvNumber(row.sd) << ','
            << row.min << ',' << row.max << ',';
        if (row.exact) {
            out << csvNumber(static_cast<double>(row.exact->mean)) << ','
                << csvNumber(static_cast<double>(row.exact->sd)) << ',' << csvNumber(row.z) << ',';
        } else {
            out << ",,,";
        }
        out << csvNumber(row.within2) << ',' << csvNumber(row.within3) << ',' << csvNumber(row.asymptote)
            << ',' << seed << '\n';
    }
}

void writePlotScript(std::ostream& out, const std::vector<Row>& rows,
                     const std::vector<HeightMoments>& exactMeans, PlotFormat terminal,
                     std::int64_t trees, std::uint64_t seed) {
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    std::int64_t largest = 1;
    for (const Row& row : rows) {
        smallest = std::min(smallest, row.size);
        largest = std::max(largest, row.size);
    }
    smallest = std::min(smallest, largest);

    out << "set encoding utf8\n";
    out << (terminal == PlotFormat::Svg ? "set terminal svg size 900,560 dynamic font 'Sans,12' background rgb 'white'\n"
                                      : "set terminal pngcairo size 900,560 font 'Sans,11' background rgb 'white'\n");
    out << "set title 'Heights of random binary search trees: " << trees << " per size, seed " << seed << "'\n"
        << "set xlabel 'n (random dates drawn per tree)'\n"
        << "set ylabel 'height (nodes)'\n"
        << "set logscale x\n"
        << "set format x '10^{%L}'\n"
        << "set grid\n"
        << "set key top left\n"
        << format("set xrange [%.6g:%.6g]\n", static_cast<double>(smallest) / 1.5,
                    static_cast<double>(largest) * 1.5);

    // Points spread evenly on the log axis, plus each measured size.
    auto samples = [&](std::int64_t lo, std::int64_t hi) {
        std::vector<std::int64_t> points;
        for (const Row& row : rows) {
            if (row.size >= lo && row.size <= hi) {
                points.push_back(row.size);
            }
        }
        constexpr int steps = 300;
        for (int i = 0; i <= steps && lo <= hi; ++i) {
            const double at = static_cast<double>(lo) *
                              std::pow(static_cast<double>(hi) / static_cast<double>(lo), double(i) / steps);
            points.push_back(std::clamp(static_cast<std::int64_t>(std::llround(at)), lo, hi));
        }
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points;
    };

    out << "$measured << EOD\n";
    for (const Row& row : rows) {
        out << row.size << ' ' << csvNumber(row.mean) << ' ' << csvNumber(row.sd) << '\n';
    }
    out << "EOD\n";
    const std::int64_t exactTop = std::min<std::int64_t>(largest, static_cast<std::int64_t>(exactMeans.size()) - 1);
    const bool haveExact = exactTop >= smallest;
    if (haveExact) {
        out << "$exact << EOD\n";
        for (const std::int64_t n : samples(smallest, exactTop)) {
            out << n << ' ' << csvNumber(static_cast<double>(exactMeans[static_cast<std::size_t>(n)].mean)) << '\n';
        }
        out << "EOD\n";
    }
    const bool haveAsymptote = largest >= 2;
    if (haveAsymptote) {
        out << "$asymptote << EOD\n";
        for (const std::int64_t n : samples(std::max<std::int64_t>(smallest, 2), largest)) {
            out << n << ' ' << csvNumber(heightAsymptote(n)) << '\n';
        }
        out << "EOD\n";
    }
    out << "plot $measured using 1:2:3 with yerrorbars pointtype 7 pointsize 0.6 linecolor rgb '#1f5fa8'"
           " title 'measured mean ± 1 sd'";
    if (haveExact) {
        out << ", \\\n  $exact using 1:2 with lines linewidth 2 linecolor rgb '#c0392b' title 'exact E[H_n]'";
    }
    if (haveAsymptote) {
        out << ", \\\n  $asymptote using 1:2 with lines dashtype 2 linewidth 2 linecolor rgb '#2e8b57'"
               " title 'α ln n − β ln ln n'";
    }
    out << '\n';
}
