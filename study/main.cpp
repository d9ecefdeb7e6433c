// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. This file only wires
// the parts: the command line, the output files, the progress bar, the
// measurement and the plot.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "study/Failure.h"
#include "study/Gnuplot.h"
#include "study/Options.h"
#include "study/Plots.h"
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
    std::optional<OutputFile> distributionFile;
    for (auto [name, file] : {std::pair{&settings.csv, &csvFile}, std::pair{&settings.plot, &plotFile},
                              std::pair{&settings.distribution, &distributionFile}}) {
        if (!name->empty()) {
            file->emplace(*name);
        }
    }

    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * settings.trees;
    const std::string keysNote = settings.keys == Keys::Permutation ? ", keys in random order" : "";
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(std::min<std::int64_t>(settings.threads, tasks), "thread") << keysNote << '\n';
    if (settings.noLaw) {
        std::cout << "exact law not computed (--no-law)\n";
    }
    std::cout << std::flush;

    const bool showProgress = !settings.quiet && isatty(STDERR_FILENO);
    double work = 0;
    for (const std::int64_t n : sizes) {
        work += treeWork(n) * static_cast<double>(settings.trees);
    }
    const ProgressBar bar(showProgress, tasks, work);

    // The law at every row within its limit, and along the plot's curve;
    // worked out beside the measurement, on a thread of its own.
    std::vector<std::int64_t> lawSizes;
    if (!settings.noLaw) {
        for (const std::int64_t n : sizes) {
            if (n <= exactLawLimit) {
                lawSizes.push_back(n);
            }
        }
        if (plotFile && !lawSizes.empty()) {
            lawSizes = curveSizes(sizes.front(), lawSizes.back(), lawSizes);
        }
    }
    std::future<std::vector<HeightLaw>> lawsComing =
        std::async(std::launch::async, [&] { return exactHeightLaws(lawSizes); });

    Progress progress;
    const std::vector<HeightCounts> counts = measureHeights(
        sizes, settings.trees, settings.seed, settings.threads, progress, [&] { bar.draw(progress); }, settings.keys);
    bar.draw(progress);
    if (lawsComing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        bar.note("finishing the exact law...");
    }
    const std::vector<HeightLaw> laws = lawsComing.get();
    bar.clear();

    const auto lawAt = [&](std::int64_t n) -> const HeightLaw* {
        const auto at = std::lower_bound(lawSizes.begin(), lawSizes.end(), n);
        return at != lawSizes.end() && *at == n ? &laws[static_cast<std::size_t>(at - lawSizes.begin())] : nullptr;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        rows.push_back(summarizeRow(sizes[i], counts[i], lawAt(sizes[i])));
    }
    writeTable(std::cout, rows);
    std::cout << std::flush;

    if (csvFile) {
        std::ostringstream text;
        writeCsv(text, rows, settings.seed);
        csvFile->write(text.str());
        csvFile->commit();
    }
    const std::string runNote = std::to_string(settings.trees) + " per size, seed " +
                                std::to_string(settings.seed) + keysNote;
    int status = 0;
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
            const auto row = static_cast<std::size_t>(std::lower_bound(sizes.begin(), sizes.end(), n) - sizes.begin());
            shown.push_back({n, &counts[row], lawAt(n)});
        }
        std::ostringstream script;
        writeDistributionScript(script, shown, settings.distributionFormat,
                                "Share of the trees at each height: " + runNote);
        draw(*distributionFile, script.str());
    }
    return status;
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
