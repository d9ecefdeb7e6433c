#include "study/cli/Run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>

#include "study/cli/Failure.h"
#include "study/cli/Gnuplot.h"
#include "study/cli/OutputFile.h"
#include "study/cli/ProgressBar.h"
#include "study/math/CostLaw.h"
#include "study/report/Format.h"
#include "study/report/Plots.h"
#include "study/report/Prediction.h"
#include "study/report/Table.h"
#include "study/sampling/SlowCost.h"

namespace {

constexpr int statusNoPlot = 1;
constexpr int statusMismatch = 3;

int predict(std::int64_t n) {
    const SlowExperiment experiment = slowExperiment(n);
    std::cout << slowExperimentPrediction(experiment, evaluationsPerSecond(timedSize(n))) << std::flush;
    return 0;
}

// The measurement of the slow height's cost, when asked for; refused when
// it reaches past the exact cost or would take more than an hour.
std::optional<CostPlan> plannedCost(const Settings& settings, std::int64_t workers) {
    if (!settings.cost) {
        return std::nullopt;
    }
    std::optional<CostPlan> plan = planCostMeasurement(settings.sizes, settings.trees, settings.costMax);
    if (!plan) {
        return plan;
    }
    constexpr double maxSeconds = 3600;
    const std::int64_t largest = plan->upTo;
    const double seconds = plan->seconds(evaluationsPerSecond(timedSize(largest)), workers);
    const std::string bound = "--cost-max " + std::to_string(settings.costMax) + ": ";
    const std::string estimate = "would take about " + roughDuration(seconds) + " with " +
                                 plural(workers, "thread") + " here (E[C_n] about " +
                                 format("%.3g", plan->expected[plan->rows - 1]) + " evaluations a tree at n = " +
                                 std::to_string(largest) + ")";
    if (largest > costLawLimit) {
        fail(bound + "the exact cost is computed up to n = " + std::to_string(costLawLimit) +
             ", and measuring up to n = " + std::to_string(largest) + " " + estimate);
    }
    if (seconds > maxSeconds) {
        fail(bound + "measuring the slow height up to n = " + std::to_string(largest) + " " + estimate +
             "; at most an hour is taken on");
    }
    return plan;
}

MeasurementPlan measurementPlan(const Settings& settings, const std::optional<CostPlan>& cost) {
    MeasurementPlan plan;
    plan.sizes = settings.sizes;
    plan.trees = settings.trees;
    plan.seed = settings.seed;
    plan.threads = settings.threads;
    plan.keys = settings.keys;
    plan.method = settings.method;
    plan.verifyEveryTree = settings.verify;
    if (cost) {
        plan.costUpTo = cost->upTo;
        plan.expectedCosts = cost->expected;
    }
    return plan;
}

// Opened before any work, so that a file that cannot be written is
// reported first.
struct OutputFiles {
    std::optional<OutputFile> csv;
    std::optional<OutputFile> plot;
    std::optional<OutputFile> distribution;
    std::optional<OutputFile> costPlot;
    std::optional<OutputFile> offsetPlot;

    explicit OutputFiles(const Settings& settings) {
        for (auto [name, file] : {std::pair{&settings.csv, &csv}, std::pair{&settings.plot, &plot},
                                  std::pair{&settings.distribution, &distribution},
                                  std::pair{&settings.costPlot, &costPlot},
                                  std::pair{&settings.offsetPlot, &offsetPlot}}) {
            if (!name->empty()) {
                file->emplace(*name);
            }
        }
    }
};

std::string keysNote(const Settings& settings) {
    return std::string(settings.keys == Keys::Permutation ? ", keys in random order" : "") +
           (settings.method == Method::Split ? ", heights by splitting" : "");
}

// The seed line, and what the run leaves out.
void writeHeader(const Settings& settings, std::int64_t workers, const std::optional<CostPlan>& cost) {
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(workers, "thread") << keysNote(settings) << '\n';
    if (settings.cost) {
        std::cout << (cost ? "the slow height's cost measured up to n = " + std::to_string(cost->upTo) + "\n"
                           : "no size is at most --cost-max " + std::to_string(settings.costMax) +
                                 ": the slow height's cost is not measured\n");
    }
    if (settings.noLaw) {
        std::cout << "exact law not computed (--no-law)\n";
    }
    std::cout << std::flush;
}

// The exact law at the sizes the report needs, and the exact cost of the
// rows measured, each worked out on a thread of its own beside the trees.
struct ExactFigures {
    std::future<HeightLawTable> laws;
    std::future<std::vector<double>> costs;

    bool ready() const {
        return laws.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               costs.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

ExactFigures startExactFigures(const Settings& settings, const std::optional<CostPlan>& cost) {
    std::vector<std::int64_t> lawSizes;
    if (!settings.noLaw) {
        std::vector<std::int64_t> costPlotSizes;
        if (!settings.costPlot.empty() && cost) {
            const auto rows = static_cast<std::ptrdiff_t>(cost->rows);
            costPlotSizes.assign(settings.sizes.begin(), settings.sizes.begin() + rows);
        }
        lawSizes =
            lawSizesWanted(settings.sizes, !settings.plot.empty() || !settings.offsetPlot.empty(), costPlotSizes);
    }
    std::vector<double> exactCosts;
    std::int64_t costUpTo = -1;
    if (cost) {
        costUpTo = cost->upTo;
        exactCosts = cost->exact;
    }
    return {std::async(std::launch::async, [sizes = std::move(lawSizes)] { return exactHeightLawTable(sizes); }),
            std::async(std::launch::async, [costUpTo, exact = std::move(exactCosts)] {
                // The costs worked out for the plan serve when they reach far enough.
                if (costUpTo < 0 || exact.size() > static_cast<std::size_t>(costUpTo)) {
                    return exact;
                }
                return expectedCosts(costUpTo);
            })};
}

// Draws one plot when it was asked for: `write` makes its gnuplot script.
// False, with a message, when gnuplot failed; the file is then not written.
bool draw(std::optional<OutputFile>& file, const std::function<void(std::ostream&)>& write) {
    if (!file) {
        return true;
    }
    std::ostringstream script;
    write(script);
    const std::string problem = runGnuplot(script.str(), *file);
    if (!problem.empty()) {
        file->discard();
        std::cerr << "bst-heights: no plot drawn: " << problem << '\n';
        return false;
    }
    file->commit();
    return true;
}

struct Results {
    std::vector<Row> rows;
    const Measurement& measurement;
    const HeightLawTable& laws;
    const std::vector<double>& exactCosts;
};

int drawPlots(OutputFiles& files, const Settings& settings, const Results& results) {
    const std::string runNote = std::to_string(settings.trees) + " per size, seed " + std::to_string(settings.seed) +
                                keysNote(settings);
    const std::string keysLabel =
        settings.keys == Keys::Dates ? "random dates drawn per tree" : "distinct keys per tree";
    // Every plot is tried, whichever fails.
    bool drawn = draw(files.plot, [&](std::ostream& out) {
        writePlotScript(out, results.rows, results.laws, settings.plotFormat,
                        "Heights of random binary search trees: " + runNote, keysLabel);
    });
    drawn = draw(files.distribution, [&](std::ostream& out) {
        writeDistributionScript(out, shownSizes(settings.show, settings.sizes, results.measurement, results.laws),
                                settings.distributionFormat, "Share of the trees at each height: " + runNote);
    }) && drawn;
    drawn = draw(files.costPlot, [&](std::ostream& out) {
        writeCostPlotScript(out, results.rows, results.exactCosts, results.laws, settings.costPlotFormat,
                            "Evaluations of the slow height on random trees: " + runNote, keysLabel);
    }) && drawn;
    drawn = draw(files.offsetPlot, [&](std::ostream& out) {
        writeOffsetPlotScript(out, results.rows, results.laws, settings.offsetPlotFormat,
                              "Mean height less the asymptote: " + runNote, keysLabel);
    }) && drawn;
    return drawn ? 0 : statusNoPlot;
}

// The trees measured with the progress bar shown, beside the exact figures;
// nothing when the passes and a tree built by insertion disagree (said on
// standard error).
std::optional<Measurement> measure(const MeasurementPlan& plan, const ProgressBar& bar, ExactFigures& exact) {
    Progress progress;
    std::optional<Measurement> measurement;
    try {
        measurement = measureHeights(plan, progress, [&] { bar.draw(progress); });
    } catch (const HeightMismatch& mismatch) {
        bar.clear();
        std::cerr << "bst-heights: tree " << mismatch.tree << " of size " << mismatch.size << " (seed " << plan.seed
                  << "): " << (plan.method == Method::Split ? "splitting" : "the passes") << " gave height "
                  << mismatch.passes << ", the tree built by insertion " << mismatch.built << '\n';
        return std::nullopt;
    }
    bar.draw(progress);
    if (!exact.ready()) {
        bar.note("finishing the exact law...");
    }
    exact.laws.wait();
    exact.costs.wait();
    bar.clear();
    return measurement;
}

}  // namespace

int run(const Settings& settings) {
    if (settings.predictSlowE > 0) {
        return predict(settings.predictSlowE);
    }
    const std::int64_t tasks = static_cast<std::int64_t>(settings.sizes.size()) * settings.trees;
    const auto workers = std::min<std::int64_t>(settings.threads, tasks);
    const std::optional<CostPlan> cost = plannedCost(settings, workers);
    const MeasurementPlan plan = measurementPlan(settings, cost);
    OutputFiles files(settings);
    writeHeader(settings, workers, cost);

    const ProgressBar bar(!settings.quiet && isatty(STDERR_FILENO), tasks, plannedWork(plan));
    ExactFigures exact = startExactFigures(settings, cost);
    const std::optional<Measurement> measurement = measure(plan, bar, exact);
    if (!measurement) {
        return statusMismatch;
    }
    const HeightLawTable laws = exact.laws.get();
    const std::vector<double> exactCosts = exact.costs.get();
    const Results results{summarizeRows(settings.sizes, *measurement, laws, plan.costUpTo, exactCosts),
                          *measurement, laws, exactCosts};
    writeTable(std::cout, results.rows);
    std::cout << std::flush;
    if (files.csv) {
        std::ostringstream text;
        writeCsv(text, results.rows, settings.seed);
        files.csv->write(text.str());
        files.csv->commit();
    }
    return drawPlots(files, settings, results);
}
