#include "study/cli/Run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>

#include "study/cli/Cores.h"
#include "study/cli/Failure.h"
#include "study/cli/Gnuplot.h"
#include "study/cli/Job.h"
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
constexpr int statusFailed = 2;
constexpr int statusMismatch = 3;

int predict(std::int64_t n) {
    const SlowExperiment experiment = slowExperiment(n);
    std::cout << slowExperimentPrediction(experiment, evaluationsPerSecond(timedSize(n))) << std::flush;
    return 0;
}

// The measurement of the slow height's cost, when asked for; refused when
// it reaches past the exact cost or would take more than an hour with the
// job's `workers` threads, reckoned where `reckoned` (rank 0: it times the
// slow height here).
std::optional<CostPlan> plannedCost(const Settings& settings, std::int64_t workers, bool reckoned) {
    if (!settings.cost) {
        return std::nullopt;
    }
    std::optional<CostPlan> plan = planCostMeasurement(settings.sizes, settings.trees, settings.costMax);
    if (!plan || !reckoned) {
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

// This rank's share of the trees, with the cost measured as `cost` says.
MeasurementPlan measurementPlan(const Settings& settings, Share share, const std::optional<CostPlan>& cost) {
    MeasurementPlan plan;
    plan.sizes = settings.sizes;
    plan.trees = settings.trees;
    plan.share = share;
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

// The threads that measure on this rank: no more than it has trees.
std::int64_t workersHere(const Settings& settings, Share share) {
    const std::int64_t trees = treesInShare(settings.trees, share);
    return std::min<std::int64_t>(settings.threads, static_cast<std::int64_t>(settings.sizes.size()) * trees);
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
void writeHeader(const Settings& settings, std::int64_t workers, int ranks, const std::optional<CostPlan>& cost) {
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(workers, "thread") << (ranks > 1 ? " on " + plural(ranks, "rank") : "") << keysNote(settings)
              << '\n';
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

// Where the progress bar goes: standard error on a terminal. A launcher
// pipes a job's, so rank 0 of a job draws on the terminal it was started
// from, if any; the other ranks draw none.
std::FILE* progressTerminal(const Settings& settings, const Job& job) {
    if (settings.quiet || !job.leads()) {
        return nullptr;
    }
    if (isatty(STDERR_FILENO)) {
        return stderr;
    }
    static std::FILE* const terminal = job.launched() ? std::fopen("/dev/tty", "w") : nullptr;
    return terminal;
}

// This rank's trees measured, then every rank's added up on rank 0, the
// progress bar showing the job's. Nothing when the passes and a tree built
// by insertion disagree (said on standard error). In a job of several
// ranks, a failure here ends the job: the others cannot be told.
std::optional<Measurement> measure(const MeasurementPlan& plan, const ProgressBar& bar, Job& job) {
    Progress progress;
    const auto show = [&](Job::Done done) { bar.draw(done.trees, done.work); };
    try {
        Measurement mine = measureHeights(plan, progress, [&] { show(job.progress(progress)); });
        job.waitForAll(progress, show);
        show(job.progress(progress));
        return job.reduce(std::move(mine));
    } catch (const HeightMismatch& mismatch) {
        bar.clear();
        std::cerr << "bst-heights: tree " << mismatch.tree << " of size " << mismatch.size << " (seed " << plan.seed
                  << "): " << (plan.method == Method::Split ? "splitting" : "the passes") << " gave height "
                  << mismatch.passes << ", the tree built by insertion " << mismatch.built << '\n';
        if (job.ranks() > 1) {
            job.abandon(statusMismatch);
        }
        return std::nullopt;
    } catch (...) {
        if (job.ranks() == 1) {
            throw;
        }
        bar.clear();
        std::cerr << "bst-heights: rank " << job.rank() << ": " << messageOf(std::current_exception()) << '\n';
        job.abandon(statusFailed);
    }
}

// Waits for the exact figures, saying so when the trees were done first.
void finishExactFigures(ExactFigures& exact, const ProgressBar& bar) {
    if (!exact.ready()) {
        bar.note("finishing the exact law...");
    }
    exact.laws.wait();
    exact.costs.wait();
    bar.clear();
}

// Rank 0 of a job whose launcher bound it to fewer cores than it has
// threads: they share those cores, and say so.
void noteCrowdedThreads(const Settings& settings, const Job& job) {
    const unsigned cores = coresAllowed();
    if (job.launched() && job.leads() && settings.threads > cores) {
        std::cerr << "bst-heights: rank 0 may run on " << plural(cores, "core") << " only, which its "
                  << plural(settings.threads, "thread") << " share (mpirun --bind-to none lets them spread)\n";
    }
}

// Rank 0's part once every tree is measured: the table, the CSV and the
// plots, beside the exact figures.
int report(const Settings& settings, std::optional<std::int64_t> costUpTo, const Measurement& measurement,
           ExactFigures& exact, OutputFiles& files, const ProgressBar& bar) {
    finishExactFigures(exact, bar);
    const HeightLawTable laws = exact.laws.get();
    const std::vector<double> exactCosts = exact.costs.get();
    const Results results{summarizeRows(settings.sizes, measurement, laws, costUpTo, exactCosts), measurement,
                          laws, exactCosts};
    writeTable(std::cout, results.rows);
    if (settings.verify) {
        std::cout << "--verify: " << measurement.treesChecked << " of "
                  << plural(static_cast<std::int64_t>(settings.sizes.size()) * settings.trees, "tree")
                  << " built by insertion too, each of the height found\n";
    }
    std::cout << std::flush;
    if (files.csv) {
        std::ostringstream text;
        writeCsv(text, results.rows, settings.seed);
        files.csv->write(text.str());
        files.csv->commit();
    }
    return drawPlots(files, settings, results);
}

}  // namespace

int run(const Settings& settings, Job& job) {
    if (settings.predictSlowE > 0) {
        return job.leads() ? predict(settings.predictSlowE) : 0;
    }
    const std::int64_t workers = job.sum(workersHere(settings, job.share()));
    std::optional<CostPlan> cost;
    std::optional<OutputFiles> files;
    job.agree([&] {
        cost = plannedCost(settings, workers, job.leads());
        if (job.leads()) {
            files.emplace(settings);
        }
    });
    const MeasurementPlan plan = measurementPlan(settings, job.share(), cost);
    std::optional<ExactFigures> exact;
    if (job.leads()) {
        writeHeader(settings, workers, job.ranks(), cost);
        noteCrowdedThreads(settings, job);
        exact = startExactFigures(settings, cost);
    }
    const std::int64_t tasks = static_cast<std::int64_t>(settings.sizes.size()) * settings.trees;
    const ProgressBar bar(progressTerminal(settings, job), tasks, plannedWork(plan));
    const std::optional<Measurement> measurement = measure(plan, bar, job);
    if (!measurement) {
        return statusMismatch;
    }
    return job.leads() ? report(settings, plan.costUpTo, *measurement, *exact, *files, bar) : 0;
}
