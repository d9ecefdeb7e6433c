/*
 * Simulates random binary search trees on several threads and reduces their heights and costs to
 * printed rows. Each tree's keys follow from the run seed, the size and the tree's number alone,
 * so the histograms do not depend on which worker took which tree. Workers take tasks from a
 * shared counter, fill histograms of their own, and these are added up once the workers are done.
 * A histogram then becomes a Row; cost figures have to be put into the rows before the exponents
 * are set and the table or CSV is written.
 */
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
#include "study/Format.h"
#include "study/JoinedThreads.h"
#include "study/TreeHeights.h"
#include "tree/BST.h"

// For n = 1000, ln n is 6.9078 and ln ln n is 1.9326, which gives about 26.005. At n = 1 the inner
// logarithm is 0 and the outer one has no finite value, hence the NaN below 2.
double heightAsymptote(std::int64_t n) {
    if (n < 2) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double ln = std::log(static_cast<double>(n));
    return reedAlpha * ln - reedBeta * std::log(ln);
}

// `from` and `perDecade` must be positive, so that the sizes grow past `to` and the loop ends.
// From 1 to 10 with 3 a decade, the exact values 1, 2.15, 4.64 and 10 give 1, 2, 5, 10. `to`
// itself appears only if a step rounds to it.
std::vector<std::int64_t> logSpacedSizes(std::int64_t from, std::int64_t to, int perDecade) {
    std::vector<std::int64_t> sizes;
    for (int i = 0;; ++i) {
        // Each size from `from` directly, so rounding does not accumulate.
        const double exact = static_cast<double>(from) * std::pow(10.0, static_cast<double>(i) / perDecade);
        // The small tolerance keeps a last step that pow puts just above `to`; the min below then
        // brings it back to `to`.
        if (exact > static_cast<double>(to) * (1 + 1e-12)) {
            break;
        }
        const auto size = std::min(to, static_cast<std::int64_t>(std::llround(exact)));
        // The sizes never decrease, so comparing with the last one finds every repeat.
        if (sizes.empty() || sizes.back() != size) {
            sizes.push_back(size);
        }
    }
    return sizes;
}

namespace {

// splitmix64's finaliser: nearby inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t x) {
    // The addition moves input 0 off zero, which the steps below would leave unchanged. Each step
    // can be undone modulo 2^64, so different inputs give different outputs.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t treeSeed(std::uint64_t runSeed, std::int64_t size, std::int64_t tree) {
    // Mixing between the xors makes the order of the parts matter: size 3, tree 5 and size 5, tree
    // 3 would share a seed under a plain xor. Within one run and size, no two tree numbers give
    // the same seed.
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

double treeWork(std::int64_t size, double evaluations) {
    const auto n = static_cast<double>(size);
    // An evaluation takes about a quarter of an insertion's step.
    return n * std::log2(n + 2) + evaluations / 4;
}

namespace {

// Uniform on 0..range-1 from the engine's whole 64-bit output: the high word
// of output * range (Lemire), formed from 32-bit halves. Its bias, below
// range / 2^64, is far below anything a height can show; the standard
// distributions would differ between standard libraries.
std::uint64_t below(RandomEngine& engine, std::uint64_t range) {
    const std::uint64_t x = engine();
    // Neither product overflows while range is at most 2^32. For x = 2^63 and range 10, the high
    // half gives 2^31 * 10 = 5 * 2^32 and the low half nothing, so the result is 5. A call uses
    // exactly one engine output.
    const std::uint64_t high = (x >> 32) * range + (((x & 0xffffffffU) * range) >> 32);
    return high >> 32;
}

}  // namespace

void drawKeys(Keys keys, std::int64_t size, RandomEngine& engine, std::vector<Date>& out) {
    // A negative size counts as 0. The vector is resized rather than replaced, so a caller drawing
    // many trees can reuse its memory.
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (keys == Keys::Dates) {
        for (Date& date : out) {
            // Dates are drawn independently, so the list can hold repeats; it keeps all `size`
            // draws.
            randomize(date, engine);
        }
        return;
    }
    // Each key is a date of its own, in key order.
    std::vector<std::uint32_t> order;
    randomOrder(size, engine, order);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The key goes into the first field and the other two are constant, so the dates are
        // ordered as the keys are.
        out[i] = Date{static_cast<std::int32_t>(order[i]), 1, 1};
    }
}

void randomOrder(std::int64_t size, RandomEngine& engine, std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    std::iota(out.begin(), out.end(), std::uint32_t{1});
    // Place i - 1 receives one of the i keys not yet placed, itself included. Three keys take a
    // draw out of 3 and a draw out of 2, so the 6 orders are equally likely. Size n uses n - 1
    // engine outputs; a change to their number or order changes the trees a seed stands for.
    for (std::size_t i = out.size(); i > 1; --i) {
        std::swap(out[i - 1], out[below(engine, i)]);
    }
}

std::vector<HeightCounts> measureHeights(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                         std::uint64_t seed, unsigned threads, Progress& progress,
                                         const std::function<void()>& tick, Keys keys, CostRequest* cost,
                                         bool verifyEveryTree) {
    // The largest trees go first, so no worker is left with one at the end.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // `order` maps a position in the work queue to a row. Results are stored by row, so the caller
    // still gets them in the order of `sizes`.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    // One task is one tree. With no trees there are no tasks, and the division by `trees` in the
    // workers is never reached.
    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * std::max<std::int64_t>(trees, 0);
    // No more workers than trees, and at least one even with nothing to do: 3 tasks with 8 threads
    // start 3 workers.
    const unsigned workers = static_cast<unsigned>(
        std::clamp<std::int64_t>(tasks, 1, std::max(1U, threads)));

    // Each worker writes only to its own entry, so counting a tree needs no lock.
    std::vector<std::vector<HeightCounts>> local(workers, std::vector<HeightCounts>(sizes.size()));
    const std::int64_t costUpTo = cost != nullptr ? cost->upTo : 0;
    std::vector<std::vector<CostSums>> localCosts(workers, std::vector<CostSums>(cost != nullptr ? sizes.size() : 0));
    // Progress weight of one tree. A costed row without an expected cost is weighed as if it were
    // only built.
    const auto workOf = [&](std::size_t row) {
        const bool costed = cost != nullptr && sizes[row] <= costUpTo && row < cost->expected.size();
        return treeWork(sizes[row], costed ? cost->expected[row] : 0);
    };
    std::atomic<std::int64_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    // Changed and read under the mutex once the workers have started.
    unsigned running = workers;

    auto work = [&](unsigned worker) {
        try {
            BST tree;
            RandomEngine engine;
            std::vector<Date> drawn;
            HeightPasses passes;
            // `failed` is tested first, so after an error the others finish the tree in hand and
            // take no new one. fetch_add gives each task number to one worker; numbers past the
            // end just end the loop.
            for (std::int64_t task; !failed && (task = next.fetch_add(1)) < tasks;) {
                // Tasks run through one row after another: with 200 trees a row, task 450 is tree
                // 50 of the row at order[2].
                const std::size_t row = order[static_cast<std::size_t>(task / trees)];
                const std::int64_t size = sizes[row];
                const std::int64_t number = task % trees;
                const bool costed = size <= costUpTo;
                // The passes are faster than building the tree at every size
                // (bench/HeightBench.cpp), the smallest included.
                const bool byPasses = !costed && size <= HeightPasses::largestSize;
                // A costed tree is always built, because recomputingHeight needs the tree itself.
                // So is one too large for the passes.
                const bool built = !byPasses || number == 0 || verifyEveryTree;
                // -1 means that the passes gave no height to compare with.
                int height = -1;
                if (byPasses) {
                    engine.seed(treeSeed(seed, size, number));
                    height = passes.height(keys, size, engine);
                }
                std::uint64_t evaluations = 0;
                if (built) {
                    // The engine may have been used by the passes. Seeding it again gives the
                    // built tree the same keys; otherwise the comparison below would be between
                    // two different trees.
                    engine.seed(treeSeed(seed, size, number));
                    drawKeys(keys, size, engine, drawn);
                    for (const Date& date : drawn) {
                        tree.insert(date);
                    }
                    const int treeHeight = tree.height();
                    if (height >= 0 && height != treeHeight) {
                        // Caught at the end of this worker like any other exception, and thrown
                        // again from the calling thread.
                        throw HeightMismatch{size, number, height, treeHeight};
                    }
                    height = treeHeight;
                    if (costed) {
                        tree.recomputingHeight(evaluations);
                    }
                    // The tree object serves all of the worker's tasks, so keys left in it would
                    // end up in the next tree.
                    tree.clear();
                    if (byPasses) {
                        // A tree built only to check the passes: its keys go too.
                        drawn = {};
                    }
                }
                const auto h = static_cast<std::size_t>(height);
                HeightCounts& counts = local[worker][row];
                // A histogram is only as long as its tallest tree needs, so lengths differ between
                // workers. Either the passes or the built tree have set the height by now.
                if (counts.size() <= h) {
                    counts.resize(h + 1);
                }
                ++counts[h];
                if (costed) {
                    CostSums& sums = localCosts[worker][row];
                    if (sums.evaluations.size() <= h) {
                        sums.evaluations.resize(h + 1);
                        sums.squares.resize(h + 1);
                    }
                    sums.evaluations[h] += evaluations;
                    // Widened to 128 bits before multiplying: in 64 bits the square would overflow
                    // from 2^32 evaluations on.
                    sums.squares[h] += CostSum{evaluations} * evaluations;
                }
                // Relaxed order is enough, as the progress figures are only for display and no
                // result is read through them.
                progress.treesDone.fetch_add(1, std::memory_order_relaxed);
                // atomic<double>::fetch_add is not in every standard library yet.
                double before = progress.workDone.load(std::memory_order_relaxed);
                // When another worker has changed the sum in between, the exchange fails and loads
                // the new value into `before`, so the next try adds to that.
                while (!progress.workDone.compare_exchange_weak(before, before + workOf(row),
                                                                std::memory_order_relaxed)) {
                }
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            // Only the first exception is kept; later ones are dropped.
            if (!failure) {
                failure = std::current_exception();
            }
            failed = true;
        }
        // The lock taken in the handler has been released by here, so taking the mutex again
        // cannot deadlock. A worker that failed is counted down too, or the caller would wait for
        // ever.
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    {
        // The pool lives in a block of its own, which ends before the failure and the workers'
        // histograms are read.
        JoinedThreads pool;
        for (unsigned w = 0; w < workers; ++w) {
            pool.start(work, w);
        }
        std::unique_lock lock(mutex);
        // Wakes when the last worker is done, or after 100 ms to call `tick`. The mutex is
        // released during `tick`, so a slow display does not hold up a worker that wants to
        // finish.
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            if (tick) {
                lock.unlock();
                tick();
                lock.lock();
            }
        }
    }
    // After an error the partial histograms are discarded and the cost request's rows are left as
    // they were.
    if (failure) {
        std::rethrow_exception(failure);
    }

    // Sums of counts: the same whichever worker built which tree.
    std::vector<HeightCounts> counts(sizes.size());
    for (const auto& mine : local) {
        for (std::size_t row = 0; row < sizes.size(); ++row) {
            HeightCounts& total = counts[row];
            // The total grows to the longest of the workers' histograms before anything is added.
            if (total.size() < mine[row].size()) {
                total.resize(mine[row].size());
            }
            for (std::size_t h = 0; h < mine[row].size(); ++h) {
                total[h] += mine[row][h];
            }
        }
    }
    if (cost != nullptr) {
        // Replaces whatever an earlier run left in the request.
        cost->byRow.assign(sizes.size(), {});
        for (const auto& mine : localCosts) {
            for (std::size_t row = 0; row < sizes.size(); ++row) {
                CostSums& total = cost->byRow[row];
                const std::size_t heights = mine[row].evaluations.size();
                if (total.evaluations.size() < heights) {
                    total.evaluations.resize(heights);
                    total.squares.resize(heights);
                }
                for (std::size_t h = 0; h < heights; ++h) {
                    total.evaluations[h] += mine[row].evaluations[h];
                    total.squares[h] += mine[row].squares[h];
                }
            }
        }
    }
    return counts;
}

CostFigures summarizeCosts(const HeightCounts& counts, const CostSums& sums, double exact) {
    CostFigures figures;
    figures.exact = exact;
    CostSum total = 0;
    CostSum squares = 0;
    std::int64_t trees = 0;
    for (std::size_t h = 0; h < sums.evaluations.size(); ++h) {
        total += sums.evaluations[h];
        squares += sums.squares[h];
    }
    for (const std::int64_t c : counts) {
        trees += c;
    }
    // Without trees only the exact cost is set; the divisions below need at least one.
    if (trees == 0) {
        return figures;
    }
    const auto n = static_cast<long double>(trees);
    const long double mean = static_cast<long double>(total) / n;
    figures.mean = static_cast<double>(mean);
    if (trees > 1) {
        // Sample variance from the sum of squares. Trees of 2 and 4 evaluations have sum 6,
        // squares 20 and mean 3, so the variance is (20 - 18) / 1 = 2 and the standard error
        // sqrt(2 / 2) = 1. Rounding can take the difference just below zero, which the max stops
        // before the square root.
        const long double variance =
            std::max(0.0L, (static_cast<long double>(squares) - n * mean * mean) / (n - 1));
        figures.se = static_cast<double>(std::sqrt(variance / n));
    }
    // The tallest 1% (at least one tree), from the top height down; of the
    // height where the 1% ends, the share of its trees needed, at that
    // height's mean cost.
    long double wanted = std::max(1.0L, std::ceil(n / 100));
    // Of 250 trees, 3 are wanted. If the top height has 1 tree with 500 evaluations and the next
    // has 4 with 1200 together, `top` is 500 + 1200 * 2 / 4 = 1100.
    long double top = 0;
    for (std::size_t h = std::min(counts.size(), sums.evaluations.size()); h-- > 0 && wanted > 0;) {
        if (counts[h] == 0) {
            continue;
        }
        const long double taken = std::min(wanted, static_cast<long double>(counts[h]));
        top += static_cast<long double>(sums.evaluations[h]) * taken / static_cast<long double>(counts[h]);
        wanted -= taken;
    }
    figures.topShare = total > 0 ? static_cast<double>(top / static_cast<long double>(total)) : 0;
    return figures;
}

// The exponent is the slope between two neighbouring cost rows on log-log axes: sizes 100 and 1000
// with costs 1000 times apart give 3. The first cost row has none before it and stays NaN. Rows
// without cost are passed over, so the neighbour may be several rows up.
void addCostExponents(std::vector<Row>& rows) {
    const Row* before = nullptr;
    for (Row& row : rows) {
        if (!row.cost) {
            continue;
        }
        if (before != nullptr && before->cost->exact > 0 && row.cost->exact > 0) {
            row.cost->exponent = std::log(row.cost->exact / before->cost->exact) /
                                 std::log(static_cast<double>(row.size) / static_cast<double>(before->size));
        }
        before = &row;
    }
}

Row summarizeRow(std::int64_t size, const HeightCounts& counts, const HeightLaw* law) {
    Row row;
    row.size = size;
    if (law != nullptr) {
        row.exact = law->moments;
        row.fit = chiSquareTest(counts, law->mass);
    }
    row.asymptote = heightAsymptote(size);
    long double sum = 0;
    bool seen = false;
    // Heights are visited in ascending order, so the first one with trees is the minimum and the
    // last one seen is the maximum.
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
    // An empty histogram leaves the measured figures at 0; the asymptote and any exact figures are
    // already set.
    if (row.trees == 0) {
        return row;
    }
    const auto trees = static_cast<long double>(row.trees);
    const long double mean = sum / trees;
    // A second pass, since the deviations need the finished mean. Dividing by the number of trees,
    // not by one less, gives the population sd.
    long double squares = 0;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = static_cast<long double>(h) - mean;
        squares += static_cast<long double>(counts[h]) * d * d;
    }
    const long double sd = std::sqrt(squares / trees);
    std::int64_t in2 = 0;
    std::int64_t in3 = 0;
    // Nine trees of height 5 and one of height 15 have mean 6 and sd 3. The tall one is 9 away,
    // outside 2 sd but on the bound of 3 sd, so the shares are 0.9 and 1. With a single height the
    // sd is 0 and both shares are 1.
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = std::fabs(static_cast<long double>(h) - mean);
        in2 += d <= 2 * sd ? counts[h] : 0;
        in3 += d <= 3 * sd ? counts[h] : 0;
    }
    row.mean = static_cast<double>(mean);
    row.sd = static_cast<double>(sd);
    row.within2 = static_cast<double>(in2 / trees);
    row.within3 = static_cast<double>(in3 / trees);
    if (row.exact) {
        // With an exact sd of 2 and 100 trees the error of the mean is 0.2, so a mean 0.3 too high
        // has z = 1.5.
        const long double error = row.exact->sd / std::sqrt(trees);
        const long double off = mean - row.exact->mean;
        // Sizes 1 and 2 have one height only: no spread to measure against.
        row.z = static_cast<double>(error > 0    ? off / error
                                    : off == 0 ? 0.0L
                                               : std::copysign(std::numeric_limits<long double>::infinity(), off));
    }
    return row;
}

namespace {

bool anyCost(const std::vector<Row>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.cost.has_value(); });
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<Row>& rows) {
    // Decided once for the whole table, so that the header and the rows agree on the cost columns.
    const bool withCost = anyCost(rows);
    out << format("%10s %7s %9s %7s %4s %4s %10s %9s %7s %8s %3s %6s %6s %6s %9s", "n", "trees", "mean", "sd",
                  "min", "max", "E[H_n]", "sd[H_n]", "z", "chi2", "df", "p", "in2sd", "in3sd", "asymptote");
    if (withCost) {
        out << format(" %12s %10s %12s %6s %6s %8s", "cost", "cost_se", "E[C_n]", "ratio", "top1%", "exponent");
    }
    out << '\n';
    for (const Row& row : rows) {
        out << format("%10lld %7lld %9.4f %7.4f %4d %4d ", static_cast<long long>(row.size),
                      static_cast<long long>(row.trees), row.mean, row.sd, row.min, row.max);
        if (row.exact) {
            out << format("%10.6Lf %9.6Lf %7.2f ", row.exact->mean, row.exact->sd, row.z);
        } else if (row.size > exactLawLimit) {
            // As wide as the three exact columns together, so the later columns stay in line. The
            // text marks sizes beyond the exact law's limit; other rows without a law get blanks.
            out << format("%-28s ", "  exact law not computed");
        } else {
            out << format("%28s ", "");
        }
        out << (row.fit ? format("%8.2f %3d %6.4f ", row.fit->chiSquare, row.fit->degreesOfFreedom, row.fit->pValue)
                        : format("%8s %3s %6s ", "", "", ""));
        out << format("%6.4f %6.4f ", row.within2, row.within3);
        out << (std::isnan(row.asymptote) ? format("%9s", "-") : format("%9.4f", row.asymptote));
        if (withCost) {
            // The ratio is measured cost over exact cost. These columns come last, so a row
            // without cost can simply end early.
            out << (row.cost ? format(" %12.5g %10.3g %12.5g %6.3f %6.4f ", row.cost->mean, row.cost->se,
                                      row.cost->exact, row.cost->mean / row.cost->exact, row.cost->topShare) +
                                   (std::isnan(row.cost->exponent) ? format("%8s", "") : format("%8.3f", row.cost->exponent))
                             : "");
        }
        out << '\n';
    }
}

void writeCsv(std::ostream& out, const std::vector<Row>& rows, std::uint64_t seed) {
    const bool withCost = anyCost(rows);
    out << "n,trees,mean,sd,min,max,exact_mean,exact_sd,z,chi_square,df,p_value,within_2sd,within_3sd,asymptote,"
        << (withCost ? "cost_mean,cost_se,exact_cost,cost_ratio,top_1pct_share,cost_exponent," : "") << "seed\n";
    for (const Row& row : rows) {
        out << row.size << ',' << row.trees << ',' << csvNumber(row.mean) << ',' << csvNumber(row.sd) << ','
            << row.min << ',' << row.max << ',';
        if (row.exact) {
            out << csvNumber(static_cast<double>(row.exact->mean)) << ','
                << csvNumber(static_cast<double>(row.exact->sd)) << ',' << csvNumber(row.z) << ',';
        } else {
            // A missing group writes one comma for each of its figures, three here and for the
            // fit, six for the costs, so later cells stay under their headings.
            out << ",,,";
        }
        if (row.fit) {
            out << csvNumber(row.fit->chiSquare) << ',' << row.fit->degreesOfFreedom << ','
                << csvNumber(row.fit->pValue) << ',';
        } else {
            out << ",,,";
        }
        out << csvNumber(row.within2) << ',' << csvNumber(row.within3) << ',' << csvNumber(row.asymptote) << ',';
        if (withCost && row.cost) {
            const CostFigures& c = *row.cost;
            out << csvNumber(c.mean) << ',' << csvNumber(c.se) << ',' << csvNumber(c.exact) << ','
                << csvNumber(c.mean / c.exact) << ',' << csvNumber(c.topShare) << ',' << csvNumber(c.exponent) << ',';
        } else if (withCost) {
            out << ",,,,,,";
        }
        // The seed is repeated on every line, so a row taken out of the file still says which run
        // it came from.
        out << seed << '\n';
    }
}
