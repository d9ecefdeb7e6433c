// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. This file only wires
// the parts: the command line, the output files, the progress bar, the
// measurement and the plot.
#include <unistd.h>

#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "study/Failure.h"
#include "study/Gnuplot.h"
#include "study/Options.h"
#include "study/OutputFile.h"
#include "study/ProgressBar.h"
#include "study/Study.h"
#include "study/Temporaries.h"

namespace {

constexpr int statusBadArguments = 2;
constexpr int statusNoPlot = 1;

int run(int argc, char** argv) {
    const std::optional<Settings> read = readCommandLine(argc, argv);
    if (!read) {
        return 0;
    }
    const Settings& settings = *read;
    const std::vector<std::int64_t>& sizes = settings.sizes;
    std::optional<OutputFile> csvFile;
    std::optional<OutputFile> plotFile;
    if (!settings.csv.empty()) {
        csvFile.emplace(settings.csv);
    }
    if (!settings.plot.empty()) {
        plotFile.emplace(settings.plot);
    }

    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * settings.trees;
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(std::min<std::int64_t>(settings.threads, tasks), "thread")
              << '\n'
              << std::flush;

    const bool showProgress = !settings.quiet && isatty(STDERR_FILENO);
    double work = 0;
    for (const std::int64_t n : sizes) {
        work += treeWork(n) * static_cast<double>(settings.trees);
    }
    const ProgressBar bar(showProgress, tasks, work);

    // The law is needed up to the largest size it is computed for, and for
    // a plot's curve up to the limit.
    std::int64_t lawTop = plotFile ? std::min(sizes.back(), exactSizeLimit) : 0;
    for (const std::int64_t n : sizes) {
        lawTop = n <= exactSizeLimit ? std::max(lawTop, n) : lawTop;
    }
    std::vector<HeightMoments> exact;
    if (lawTop > 0) {
        bar.note("computing the exact law...");
        exact = exactHeightMoments(lawTop, settings.threads);
    }

    Progress progress;
    const std::vector<HeightCounts> counts =
        measureHeights(sizes, settings.trees, settings.seed, settings.threads, progress, [&] { bar.draw(progress); });
    bar.draw(progress);
    bar.clear();

    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::optional<HeightMoments> law;
        if (sizes[i] <= exactSizeLimit) {
            law = exact[static_cast<std::size_t>(sizes[i])];
        }
        rows.push_back(summarizeRow(sizes[i], counts[i], law));
    }
    writeTable(std::cout, rows);
    std::cout << std::flush;

    if (csvFile) {
        std::ostringstream text;
        writeCsv(text, rows, settings.seed);
        csvFile->write(text.str());
        csvFile->commit();
    }
    if (plotFile) {
        std::ostringstream script;
        writePlotScript(script, rows, exact, settings.plotFormat, settings.trees, settings.seed);
        const std::string problem = runGnuplot(script.str(), *plotFile);
        if (!problem.empty()) {
            plotFile->discard();
            std::cerr << "bst-heights: no plot drawn: " << problem << '\n';
            return statusNoPlot;
        }
        plotFile->commit();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
