#include "study/cli/Run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>

#include "study/cli/Cores.h"
#include "study/cli/Failure.h"
#include "study/cli/Gnuplot.h"
#include "study/cli/OutputFile.h"
#include "study/cli/ProgressBar.h"
#include "study/cli/RunPlan.h"
#include "study/math/CostLaw.h"
#include "study/report/Format.h"
#include "study/report/Prediction.h"
#include "study/report/Table.h"
#include "study/report/Words.h"
#include "study/sampling/SlowCost.h"

namespace {

int predict(std::int64_t n) {
    const SlowExperiment experiment = slowExperiment(n);
    std::cout << slowExperimentPrediction(experiment, evaluationsPerSecond(timedSize(n))) << std::flush;
    return 0;
}

// The files asked for, opened before any work so that a file that cannot
// be written is reported first; files[i] is settings.outputs[i]'s.
using OpenFiles = std::vector<std::unique_ptr<OutputFile>>;

OpenFiles openFiles(const Settings& settings) {
    OpenFiles files;
    for (const OutputRequest& output : settings.outputs) {
        files.push_back(std::make_unique<OutputFile>(output.file));
    }
    return files;
}

std::string samplingNote(const Sampling& sampling) {
    return std::string(wordsFor(sampling.keys).note) + wordsFor(sampling.method).note;
}

// The seed line, and what the run leaves out.
void writeHeader(const Settings& settings, const RunPlan& plan, int ranks) {
    const MeasurementPlan& measurement = plan.measurement;
    std::cout << "seed " << measurement.seed << ", " << plural(settings.sampling.treesPerSize, "tree")
              << " per size, " << plural(plan.jobWorkers, "thread") << (ranks > 1 ? " on " + plural(ranks, "rank") : "")
              << samplingNote(settings.sampling) << '\n';
    if (settings.cost) {
        std::cout << (measurement.cost
                          ? "the slow height's cost measured up to n = " + std::to_string(measurement.cost->upTo) + "\n"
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
    const std::vector<std::int64_t>& sizes = settings.sampling.sizes;
    std::vector<std::int64_t> lawSizes;
    if (!settings.noLaw) {
        std::vector<std::int64_t> costCurveSizes;
        if (settings.drawsCurve(LawCurve::CostRows) && cost) {
            costCurveSizes.assign(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(cost->rows));
        }
        lawSizes = lawSizesWanted(sizes, settings.drawsCurve(LawCurve::Sizes), costCurveSizes);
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

// Draws one plot from its gnuplot script. False, with a message, when
// gnuplot failed; the file is then not written.
bool draw(OutputFile& file, const std::string& script) {
    const std::string problem = runGnuplot(script, file);
    if (!problem.empty()) {
        file.discard();
        std::cerr << "bst-heights: no plot drawn: " << problem << '\n';
        return false;
    }
    file.commit();
    return true;
}

// Every output asked for, in the table's order; every plot is tried,
// whichever fails.
int writeOutputs(const Settings& settings, OpenFiles& files, const Report& report) {
    bool drawn = true;
    for (std::size_t i = 0; i < settings.outputs.size(); ++i) {
        const OutputRequest& output = settings.outputs[i];
        std::ostringstream text;
        output.kind->write(text, report, output.format);
        if (output.kind->drawn) {
            drawn = draw(*files[i], text.str()) && drawn;
        } else {
            files[i]->write(text.str());
            files[i]->commit();
        }
    }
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
// progress bar showing the job's. Nothing when a height found and a tree
// built by insertion disagree (said on standard error). In a job of
// several ranks, a failure here ends the job: the others cannot be told.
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
                  << "): " << wordsFor(plan.sampling.method).name << " gave height " << mismatch.found
                  << ", the tree built by insertion " << mismatch.built << '\n';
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
void noteCrowdedThreads(const Sampling& sampling, const Job& job) {
    const unsigned cores = coresAllowed();
    if (job.launched() && job.leads() && sampling.threadsPerProcess > cores) {
        std::cerr << "bst-heights: rank 0 may run on " << plural(cores, "core") << " only, which its "
                  << plural(sampling.threadsPerProcess, "thread")
                  << " share (mpirun --bind-to none lets them spread)\n";
    }
}

// The line a verified run ends its table with.
void writeVerified(const MeasurementPlan& plan, const Measurement& measurement) {
    std::cout << "--verify: " << measurement.treesChecked << " of " << plural(plan.jobTrees(), "tree")
              << " built by insertion too, each of the height found\n";
}

// What rank 0 finishes the run with once every tree is measured.
struct Finish {
    const Settings& settings;
    const MeasurementPlan& plan;
    ExactFigures& exact;
    OpenFiles& files;
};

// Rank 0's part once every tree is measured: the table and the output
// files, beside the exact figures.
int report(const Finish& finish, const Measurement& measurement, const ProgressBar& bar) {
    const Settings& settings = finish.settings;
    const MeasurementPlan& plan = finish.plan;
    const std::vector<std::int64_t>& sizes = settings.sampling.sizes;
    finishExactFigures(finish.exact, bar);
    const HeightLawTable laws = finish.exact.laws.get();
    const std::vector<double> exactCosts = finish.exact.costs.get();
    const std::vector<Row> rows =
        summarizeRows(sizes, measurement, laws, plan.cost ? std::optional(plan.cost->upTo) : std::nullopt, exactCosts);
    writeTable(std::cout, rows);
    if (settings.sampling.verifyEveryTree) {
        writeVerified(plan, measurement);
    }
    std::cout << std::flush;
    const std::string run = std::to_string(settings.sampling.treesPerSize) + " per size, seed " +
                            std::to_string(plan.seed) + samplingNote(settings.sampling);
    const Report outputs{rows, laws, exactCosts, shownSizes(settings.show, sizes, measurement, laws), plan.seed,
                         PlotFrame{PlotFormat::Svg, run, settings.sampling.keys}};
    return writeOutputs(settings, finish.files, outputs);
}

}  // namespace

int run(const Settings& settings, Job& job) {
    if (settings.predictSlowE > 0) {
        return job.leads() ? predict(settings.predictSlowE) : 0;
    }
    const RunPlan plan = planRun(settings, job);
    OpenFiles files;
    job.agree([&] {
        if (job.leads()) {
            files = openFiles(settings);
        }
    });
    std::optional<ExactFigures> exact;
    if (job.leads()) {
        writeHeader(settings, plan, job.ranks());
        noteCrowdedThreads(settings.sampling, job);
        exact = startExactFigures(settings, plan.measurement.cost);
    }
    const ProgressBar bar(progressTerminal(settings, job), plan.measurement.jobTrees(), jobWork(plan.measurement));
    const std::optional<Measurement> measurement = measure(plan.measurement, bar, job);
    if (!measurement) {
        return statusMismatch;
    }
    return job.leads() ? report({settings, plan.measurement, *exact, files}, *measurement, bar) : 0;
}
