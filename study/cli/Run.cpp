#include "study/cli/Run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "study/math/CostLaw.h"
#include "study/report/Format.h"
#include "study/report/Prediction.h"
#include "study/report/Table.h"
#include "study/report/Words.h"
#include "study/run/Cores.h"
#include "study/run/ExitStatus.h"
#include "study/run/Gnuplot.h"
#include "study/run/OutputFile.h"
#include "study/run/ProgressBar.h"
#include "study/run/RunPlan.h"
#include "help/Version.h"
#include "study/sampling/SlowCost.h"
#include "threads/Workers.h"

namespace study {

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

// The run in words, each fact stated once: the header's "seed 7, 200
// trees per size, 15 threads" and the plots' "200 per size, seed 7", each
// with the keys' and the method's note.
struct RunWords {
    std::string header;
    std::string label;
};

RunWords runWords(const RunPlan& plan, int ranks) {
    const Sampling& sampling = plan.measurement.sampling;
    const std::string seed = "seed " + std::to_string(plan.measurement.seed);
    const std::string note = std::string(wordsFor(sampling.keys).note) + wordsFor(sampling.method).note;
    const std::string workers = plural(plan.jobWorkers, "thread") + (ranks > 1 ? " on " + plural(ranks, "rank") : "");
    return {seed + ", " + plural(sampling.treesPerSize, "tree") + " per size, " + workers + note,
            std::to_string(sampling.treesPerSize) + " per size, " + seed + note};
}

// Where the seed line and the table go: standard output, or standard error
// when an output takes standard output, and nowhere then with --quiet.
std::ostream& tableStream(const Settings& settings) {
    static std::ostream nowhere(nullptr);
    if (!settings.writesStandardOutput()) {
        return std::cout;
    }
    return settings.quiet ? nowhere : std::cerr;
}

// The seed line, and what the run leaves out.
void writeHeader(std::ostream& out, const Settings& settings, const MeasurementPlan& measurement,
                 const std::string& words) {
    out << words << '\n';
    if (settings.cost) {
        out << (measurement.cost
                    ? "the slow height's cost measured up to n = " + std::to_string(measurement.cost->upTo) + "\n"
                    : "no size is at most --cost-max " + std::to_string(settings.costMax) +
                          ": the slow height's cost is not measured\n");
    }
    if (settings.noLaw) {
        out << "exact law not computed (--no-law)\n";
    }
    out << std::flush;
}

// The sizes the report needs the exact law at, ascending; none with --no-law.
std::vector<std::int64_t> lawSizesOf(const Settings& settings, const MeasurementPlan& plan) {
    if (settings.noLaw) {
        return {};
    }
    const std::vector<std::int64_t>& sizes = plan.sampling.sizes;
    std::vector<std::int64_t> costCurveSizes;
    if (settings.drawsCurve(LawCurve::CostRows) && plan.cost) {
        costCurveSizes.assign(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(plan.cost->rows));
    }
    return lawSizesWanted(sizes, settings.drawsCurve(LawCurve::Sizes), costCurveSizes);
}

// The law worked out at `sizes`, telling `progress` (if any) each level.
HeightLawTable lawTable(std::vector<std::int64_t> sizes, LawProgress* progress) {
    if (progress == nullptr) {
        return exactHeightLawTable(std::move(sizes));
    }
    HeightLawTable table = exactHeightLawTable(std::move(sizes), [progress](int h) { progress->visited(h); });
    progress->finished();
    return table;
}

// The exact law at the sizes the report needs, and the exact cost of the
// rows measured, each worked out on a thread of its own beside the trees
// from the moment this is made.
class ExactFigures {
public:
    ExactFigures(const Settings& settings, const MeasurementPlan& plan)
        : lawSizes_(lawSizesOf(settings, plan)),
          lawProgress_(lawSizes_.empty() ? nullptr : std::make_unique<LawProgress>(lawSizes_.back())),
          costUpTo_(plan.cost ? plan.cost->upTo : -1),
          costs_(plan.cost ? plan.cost->exact : std::vector<double>{}),
          workers_({[this](const std::atomic<bool>&) { laws_ = lawTable(std::move(lawSizes_), lawProgress_.get()); },
                    [this](const std::atomic<bool>&) { costs_ = costsUpTo(costUpTo_, std::move(costs_)); }}) {}

    // What the progress bar shows of the law; none when no law is worked out.
    LawProgress* lawProgress() const { return lawProgress_.get(); }

    // Both, once worked out, `tick` called about ten times a second until
    // then; what either threw is thrown here.
    void wait(const std::function<void()>& tick) { workers_.wait(tick); }
    const HeightLawTable& laws() const { return laws_; }
    const std::vector<double>& costs() const { return costs_; }

private:
    // The costs worked out for the plan serve when they reach far enough.
    static std::vector<double> costsUpTo(std::int64_t upTo, std::vector<double> exact) {
        if (upTo < 0 || exact.size() > static_cast<std::size_t>(upTo)) {
            return exact;
        }
        return expectedCosts(upTo);
    }

    std::vector<std::int64_t> lawSizes_;
    std::unique_ptr<LawProgress> lawProgress_;
    std::int64_t costUpTo_;
    HeightLawTable laws_;
    std::vector<double> costs_;
    threads::Workers workers_;  // last: joined before what it fills goes
};

// Draws one plot from its gnuplot script. False, with a message, when
// gnuplot failed; the file is then not written.
bool draw(OutputFile& file, const std::string& script, PlotFormat format) {
    try {
        runGnuplot(script, format, file);
    } catch (const Failure& failure) {
        file.discard();
        std::cerr << "bst-heights: no plot drawn: " << failure.message() << '\n';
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
            drawn = draw(*files[i], text.str(), output.format) && drawn;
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

// The line a mismatch is stated in, on standard error.
void writeMismatch(const MeasurementPlan& plan, const HeightMismatch& mismatch) {
    std::cerr << "bst-heights: tree " << mismatch.tree << " of size " << mismatch.size << " (seed " << plan.seed
              << "): " << wordsFor(plan.sampling.method).name << " gave height " << mismatch.found
              << ", the tree built by insertion " << mismatch.built << '\n';
}

// This rank's trees measured, then every rank's added up on rank 0, the
// progress bar showing the job's; a height found that a tree built by
// insertion contradicts is said on standard error, and the measurement
// holds it. In a job of several ranks, a mismatch or a failure here ends
// the job: the others cannot be told.
Measurement measure(const MeasurementPlan& plan, ProgressBar& bar, Job& job) {
    Progress progress;
    const auto show = [&](Job::Done done) { bar.draw(done.trees, done.work); };
    try {
        Measurement mine = measureHeights(plan, progress, [&] { show(job.progress(progress)); });
        if (mine.mismatch) {
            bar.clear();
            writeMismatch(plan, *mine.mismatch);
            if (job.ranks() > 1) {
                job.abandon(statusMismatch);
            }
            return mine;
        }
        job.waitForAll(progress, show);
        show(job.progress(progress));
        return job.reduce(std::move(mine));
    } catch (...) {
        if (job.ranks() == 1) {
            throw;
        }
        bar.clear();
        std::cerr << "bst-heights: rank " << job.rank() << ": " << messageOf(std::current_exception()) << '\n';
        job.abandon(statusFailed);
    }
}

// Waits for the exact figures, the bar counting down the law's time left
// when the trees were done first.
void finishExactFigures(ExactFigures& exact, ProgressBar& bar) {
    exact.wait([&] { bar.redraw(); });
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
void writeVerified(std::ostream& out, const MeasurementPlan& plan, const Measurement& measurement) {
    out << "--verify: " << measurement.treesChecked << " of " << plural(plan.jobTrees(), "tree")
              << " built by insertion too, each of the height found\n";
}

// What rank 0 finishes the run with once every tree is measured.
struct Finish {
    const Settings& settings;
    const MeasurementPlan& plan;
    const std::string& label;  // the run in a few words, on each plot
    ExactFigures& exact;
    OpenFiles& files;
    std::ostream& table;
};

// Rank 0's part once every tree is measured: the table and the output
// files, beside the exact figures.
int report(const Finish& finish, const Measurement& measurement, ProgressBar& bar) {
    const Settings& settings = finish.settings;
    const MeasurementPlan& plan = finish.plan;
    const Sampling& sampling = plan.sampling;
    const std::vector<std::int64_t>& sizes = sampling.sizes;
    finishExactFigures(finish.exact, bar);
    const HeightLawTable& laws = finish.exact.laws();
    const std::vector<double>& exactCosts = finish.exact.costs();
    const std::vector<Row> rows =
        summarizeRows(sizes, measurement, laws, plan.cost ? std::optional(plan.cost->upTo) : std::nullopt, exactCosts);
    writeTable(finish.table, rows);
    if (sampling.verifyEveryTree) {
        writeVerified(finish.table, plan, measurement);
    }
    finish.table << std::flush;
    const Report outputs{rows,
                         laws,
                         exactCosts,
                         shownSizes(settings.show, sizes, measurement, laws),
                         RunLabel{plan.seed, sampling.keys, sampling.method, help::version()},
                         PlotFrame{PlotFormat::Svg, finish.label, sampling.keys}};
    return writeOutputs(settings, finish.files, outputs);
}

}  // namespace

int run(const Settings& settings, Job& job) {
    if (settings.predictSlowE) {
        return job.leads() ? predict(*settings.predictSlowE) : 0;
    }
    const RunPlan plan = planRun(settings.sampling, settings.seed,
                                 settings.cost ? std::optional(settings.costMax) : std::nullopt, job);
    OpenFiles files;
    job.agree([&] {
        if (job.leads()) {
            files = openFiles(settings);
        }
    });
    // From here on the plan holds what is sampled.
    const RunWords words = runWords(plan, job.ranks());
    std::optional<ExactFigures> exact;
    if (job.leads()) {
        writeHeader(tableStream(settings), settings, plan.measurement, words.header);
        noteCrowdedThreads(plan.measurement.sampling, job);
        exact.emplace(settings, plan.measurement);
    }
    ProgressBar bar(progressTerminal(settings, job), progressStyle(std::getenv("TERM")), plan.measurement.jobTrees(),
                    jobWork(plan.measurement), exact ? exact->lawProgress() : nullptr);
    const Measurement measurement = measure(plan.measurement, bar, job);
    if (measurement.mismatch) {
        return statusMismatch;
    }
    if (!job.leads()) {
        return 0;
    }
    return report({settings, plan.measurement, words.label, *exact, files, tableStream(settings)}, measurement, bar);
}

}  // namespace study
