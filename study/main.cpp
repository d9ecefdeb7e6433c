// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. This file only wires
// the parts: the command line, the output files, the progress bar, the
// measurement and the plot.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "study/CostLaw.h"
#include "study/Failure.h"
#include "study/Format.h"
#include "study/Gnuplot.h"
#include "study/Options.h"
#include "study/Plots.h"
#include "study/OutputFile.h"
#include "study/ProgressBar.h"
#include "study/SlowCost.h"
#include "study/Study.h"
#include "study/Temporaries.h"

namespace {

// Also the status of every exception main catches, running out of memory included.
constexpr int statusBadArguments = 2;
// A failed plot does not end the run: the table and the CSV are already out, and the other plots
// are still tried.
constexpr int statusNoPlot = 1;
constexpr int statusMismatch = 3;

// Refuses what it can before the costly part, then measures the trees while two threads work out
// the exact laws and costs, joins all three into one row per size, and writes the table, the CSV
// and the plots from those rows. Returns the exit status; failures other than a height mismatch or
// an undrawn plot leave as exceptions for main to report.
int run(int argc, char** argv) {
    const std::optional<Settings> read = readCommandLine(argc, argv);
    if (!read) {
        return 0;
    }
    const Settings& settings = *read;
    if (settings.predictSlowE > 0) {
        std::cout << slowExperimentPrediction(settings.predictSlowE) << std::flush;
        return 0;
    }
    const std::vector<std::int64_t>& sizes = settings.sizes;
    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * settings.trees;
    // No more workers than trees to measure: 2 sizes of 3 trees with 16 threads give 6.
    const auto workers = std::min<std::int64_t>(settings.threads, tasks);

    // The rows whose trees recomputingHeight measures, refused before any
    // work when they could not finish.
    std::optional<CostPlan> costPlan;
    if (settings.cost) {
        costPlan = planCostMeasurement(sizes, settings.trees, settings.costMax, workers);
    }
    // Null when no cost is measured. It points into costPlan, which must therefore stay in place
    // until the rows are built: the measurement receives this pointer and byRow is read through it
    // afterwards.
    CostRequest* const costRequest = costPlan ? &costPlan->request : nullptr;
    // The leading sizes not above upTo, which relies on sizes being ascending: 10, 100, 1000 with
    // upTo = 100 gives 10, 100. Empty without a plan.
    const std::vector<std::int64_t> costSizes(
        sizes.begin(), costPlan ? std::upper_bound(sizes.begin(), sizes.end(), costPlan->request.upTo) : sizes.begin());

    std::optional<OutputFile> csvFile;
    std::optional<OutputFile> plotFile;
    std::optional<OutputFile> distributionFile;
    std::optional<OutputFile> costPlotFile;
    // The files are constructed ahead of the measurement, so that a name refused at construction
    // ends the run before the long work. An output without a name stays an empty optional, which
    // is what the later steps test.
    for (auto [name, file] : {std::pair{&settings.csv, &csvFile}, std::pair{&settings.plot, &plotFile},
                              std::pair{&settings.distribution, &distributionFile},
                              std::pair{&settings.costPlot, &costPlotFile}}) {
        if (!name->empty()) {
            file->emplace(*name);
        }
    }

    const std::string keysNote = settings.keys == Keys::Permutation ? ", keys in random order" : "";
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(workers, "thread") << keysNote << '\n';
    if (settings.cost) {
        std::cout << (costSizes.empty() ? "no size is at most --cost-max " + std::to_string(settings.costMax) +
                                              ": the slow height's cost is not measured\n"
                                        : "the slow height's cost measured up to n = " +
                                              std::to_string(costSizes.back()) + "\n");
    }
    if (settings.noLaw) {
        std::cout << "exact law not computed (--no-law)\n";
    }
    // Flushed so that the settings can be read during the measurement even when the output is
    // buffered.
    std::cout << std::flush;

    const bool showProgress = !settings.quiet && isatty(STDERR_FILENO);
    double work = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Weighted by the work per tree, not by the number of trees, since a large tree takes far
        // longer than a small one. The expected costs are indexed by row, so they need an entry
        // for every size, even those above upTo.
        work += treeWork(sizes[i], costRequest ? costRequest->expected[i] : 0) * static_cast<double>(settings.trees);
    }
    const ProgressBar bar(showProgress, tasks, work);

    // The law at every row within its limit, and along the plot's curve;
    // worked out beside the measurement, on a thread of its own.
    std::vector<std::int64_t> lawSizes;
    // lawAt searches this list by bisection, so it must stay ascending and keep the table's own
    // sizes through both calls of curveSizes. With --no-law it stays empty and exactHeightLaws
    // returns at once.
    if (!settings.noLaw) {
        for (const std::int64_t n : sizes) {
            if (n <= exactLawLimit) {
                lawSizes.push_back(n);
            }
        }
        if (plotFile && !lawSizes.empty()) {
            lawSizes = curveSizes(sizes.front(), lawSizes.back(), lawSizes);
        }
        if (costPlotFile && !costSizes.empty()) {
            lawSizes = curveSizes(costSizes.front(), costSizes.back(), lawSizes);
        }
    }
    // The thread reads lawSizes by reference, so the list must not change from here until get(). A
    // future from std::async waits for its thread when destroyed, so the references also hold when
    // the run leaves early.
    std::future<std::vector<HeightLaw>> lawsComing =
        std::async(std::launch::async, [&] { return exactHeightLaws(lawSizes); });
    std::future<std::vector<double>> costsComing = std::async(std::launch::async, [&] {
        if (!costPlan) {
            return std::vector<double>{};
        }
        const auto upTo = static_cast<std::size_t>(costPlan->request.upTo);
        // The plan's costs are reused if they reach upTo. They are indexed by size from 0, so upTo
        // = 100 needs 101 entries, hence the strict comparison.
        return costPlan->exact.size() > upTo ? costPlan->exact : expectedCosts(costPlan->request.upTo);
    });

    Progress progress;
    std::vector<HeightCounts> counts;
    try {
        counts = measureHeights(sizes, settings.trees, settings.seed, settings.threads, progress,
                                [&] { bar.draw(progress); }, settings.keys, costRequest, settings.verify);
    } catch (const HeightMismatch& mismatch) {
        // Cleared first, so that the message does not run into the bar.
        bar.clear();
        std::cerr << "bst-heights: tree " << mismatch.tree << " of size " << mismatch.size << " (seed "
                  << settings.seed << "): the passes gave height " << mismatch.passes
                  << ", the tree built by insertion " << mismatch.built << '\n';
        return statusMismatch;
    }
    bar.draw(progress);
    // A wait of zero seconds only polls: the note appears just when a thread is still busy after
    // the last tree.
    if (lawsComing.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
        costsComing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        bar.note("finishing the exact law...");
    }
    // get() waits for the thread and rethrows here whatever it threw, so a failure in the law
    // reaches main like any other.
    const std::vector<HeightLaw> laws = lawsComing.get();
    const std::vector<double> exactCosts = costsComing.get();
    bar.clear();

    // Null for a size without a law, either above exactLawLimit or under --no-law. The pointers
    // lead into laws, which is constant and outlives the rows and plots.
    const auto lawAt = [&](std::int64_t n) -> const HeightLaw* {
        const auto at = std::lower_bound(lawSizes.begin(), lawSizes.end(), n);
        return at != lawSizes.end() && *at == n ? &laws[static_cast<std::size_t>(at - lawSizes.begin())] : nullptr;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        rows.push_back(summarizeRow(sizes[i], counts[i], lawAt(sizes[i])));
        if (costRequest && sizes[i] <= costRequest->upTo) {
            // Two different indexes: byRow goes by the row i, exactCosts by the size itself.
            rows.back().cost = summarizeCosts(counts[i], costRequest->byRow[i],
                                              exactCosts[static_cast<std::size_t>(sizes[i])]);
        }
    }
    // Runs once all rows have their costs, and before the table, the CSV and the plots read them.
    addCostExponents(rows);
    writeTable(std::cout, rows);
    std::cout << std::flush;

    if (csvFile) {
        std::ostringstream text;
        writeCsv(text, rows, settings.seed);
        csvFile->write(text.str());
        // Reached only when the whole text was written; an exception before it leaves the file
        // uncommitted.
        csvFile->commit();
    }
    const std::string runNote = std::to_string(settings.trees) + " per size, seed " +
                                std::to_string(settings.seed) + keysNote;
    int status = 0;
    // Commits the file only if gnuplot reported no problem, which an empty string signals. A later
    // plot that succeeds does not reset the status.
    const auto draw = [&](OutputFile& file, const std::string& script) {
        const std::string problem = runGnuplot(script, file);
        if (!problem.empty()) {
            file.discard();
            std::cerr << "bst-heights: no plot drawn: " << problem << '\n';
            status = statusNoPlot;
            return;
        }
        file.commit();
    };
    if (plotFile) {
        std::vector<std::pair<std::int64_t, double>> exactMeans;
        for (std::size_t i = 0; i < lawSizes.size(); ++i) {
            exactMeans.emplace_back(lawSizes[i], static_cast<double>(laws[i].moments.mean));
        }
        std::ostringstream script;
        writePlotScript(script, rows, exactMeans, settings.plotFormat,
                        "Heights of random binary search trees: " + runNote,
                        settings.keys == Keys::Dates ? "random dates drawn per tree" : "distinct keys per tree");
        draw(*plotFile, script.str());
    }
    if (distributionFile) {
        std::vector<ShownSize> shown;
        for (const std::int64_t n : settings.show) {
            // The position is not compared with n, so each size to show must be one of the
            // measured sizes.
            const auto row = static_cast<std::size_t>(std::lower_bound(sizes.begin(), sizes.end(), n) - sizes.begin());
            shown.push_back({n, &counts[row], lawAt(n)});
        }
        std::ostringstream script;
        writeDistributionScript(script, shown, settings.distributionFormat,
                                "Share of the trees at each height: " + runNote);
        draw(*distributionFile, script.str());
    }
    if (costPlotFile) {
        std::vector<std::pair<std::int64_t, double>> exactCurve;
        std::vector<std::pair<std::int64_t, double>> heightPowers;
        // With no measured size there is no front() or back() to take, and the plot is written
        // without curves.
        if (!costSizes.empty()) {
            for (const std::int64_t n : curveSizes(costSizes.front(), costSizes.back(), costSizes)) {
                exactCurve.emplace_back(n, exactCosts[static_cast<std::size_t>(n)]);
                // Two to the power of the mean height, for comparison with the cost: a mean of 10
                // gives 1024. Without a law the point is left out while the exact cost stays.
                if (const HeightLaw* law = lawAt(n)) {
                    heightPowers.emplace_back(n, std::exp2(static_cast<double>(law->moments.mean)));
                }
            }
        }
        std::ostringstream script;
        writeCostPlotScript(script, rows, exactCurve, heightPowers, settings.costPlotFormat,
                            "Evaluations of the slow height on random trees: " + runNote,
                            settings.keys == Keys::Dates ? "random dates drawn per tree" : "distinct keys per tree");
        draw(*costPlotFile, script.str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before run can create any file.
    removeTemporariesOnSignals();
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << "bst-heights: " << failure.message << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "bst-heights: out of memory; try smaller sizes or fewer --threads\n";
    } catch (const std::exception& error) {
        std::cerr << "bst-heights: " << error.what() << '\n';
    }
    return statusBadArguments;
}
