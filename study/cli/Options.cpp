#include "study/cli/Options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

#include "study/cli/Cores.h"
#include "study/cli/Failure.h"
#include "study/cli/Figures.h"
#include "study/cli/MemoryCheck.h"
#include "study/math/CostLaw.h"
#include "study/math/SizeGrid.h"
#include "study/sampling/Measurement.h"

namespace {

// The options as CLI11 reads them; figures stay text, for parseFigure.
struct Options {
    std::vector<std::string> sizes;
    std::string from;
    std::string to;
    std::string perDecade = "3";
    std::string trees = "200";
    std::string seed;
    std::string threads;
    std::string csv;
    std::string plot;
    std::string distribution;
    std::vector<std::string> show;
    std::string keys = "dates";
    std::string method = "passes";
    std::string offsetPlot;
    bool noLaw = false;
    bool quiet = false;
    bool verify = false;
    bool cost = false;
    std::string costMax = "2000";
    std::string costPlot;
    std::string predictSlowE;
};

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return treeSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    getpid(), 0);
}

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// --sizes and the range --from .. --to, ascending without repeats.
std::vector<std::int64_t> readSizes(const Options& options) {
    std::vector<std::int64_t> sizes;
    for (const std::string& text : options.sizes) {
        sizes.push_back(parseFigure("--sizes", text, 1, largestSize));
    }
    if (!options.from.empty()) {
        const auto from = parseFigure("--from", options.from, 1, largestSize);
        const auto to = parseFigure("--to", options.to, 1, largestSize);
        const auto perDecade = static_cast<int>(parseFigure("--per-decade", options.perDecade, 1, 1000));
        if (from > to) {
            fail("--from " + options.from + " is above --to " + options.to);
        }
        const auto range = sizesPerDecade(from, to, perDecade);
        sizes.insert(sizes.end(), range.begin(), range.end());
    }
    if (sizes.empty()) {
        sizes = sizesPerDecade(10, 10'000, 3);
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// --show: at most 4 of the sizes, by default the smallest, the largest and
// two between.
std::vector<std::int64_t> readShown(const Options& options, const std::vector<std::int64_t>& sizes) {
    std::vector<std::int64_t> shown;
    for (const std::string& text : options.show) {
        const auto n = parseFigure("--show", text, 1, largestSize);
        if (!std::binary_search(sizes.begin(), sizes.end(), n)) {
            fail("--show: " + text + " is not one of the sizes measured");
        }
        if (std::find(shown.begin(), shown.end(), n) == shown.end()) {
            shown.push_back(n);
        }
    }
    if (shown.size() > 4) {
        fail("--show: at most 4 sizes, not " + std::to_string(shown.size()));
    }
    if (options.show.empty()) {
        const std::size_t last = sizes.size() - 1;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::int64_t n = sizes[(i * last + 1) / 3];
            if (shown.empty() || shown.back() != n) {
                shown.push_back(n);
            }
        }
    }
    return shown;
}

Method readMethod(const std::string& method, Keys keys) {
    if (method != "passes" && method != "split") {
        fail("--method: '" + method + "' is neither passes nor split");
    }
    if (method == "split" && keys == Keys::Dates) {
        fail("--method split needs --keys permutation: repeated dates and their uneven draw make the order of "
             "first draws non-uniform, so a tree of dates is not split uniformly");
    }
    return method == "split" ? Method::Split : Method::Passes;
}

Settings readSettings(const Options& options, const Host& host) {
    Settings settings;
    settings.sizes = readSizes(options);
    settings.trees = parseFigure("--trees", options.trees, 1, 1'000'000'000);
    settings.seed = options.seed.empty()
                        ? clockSeed()
                        : parseUnsignedFigure("--seed", options.seed, 0, std::numeric_limits<std::uint64_t>::max());
    settings.threads = options.threads.empty()
                           ? coresAvailable(host)
                           : static_cast<unsigned>(parseFigure("--threads", options.threads, 1, 1024));
    if (options.keys != "dates" && options.keys != "permutation") {
        fail("--keys: '" + options.keys + "' is neither dates nor permutation");
    }
    settings.keys = options.keys == "dates" ? Keys::Dates : Keys::Permutation;
    settings.method = readMethod(options.method, settings.keys);
    settings.noLaw = options.noLaw;
    settings.show = readShown(options, settings.sizes);
    settings.costMax = parseFigure("--cost-max", options.costMax, 1, largestSize);
    settings.cost = options.cost || !options.costPlot.empty();
    if (!options.predictSlowE.empty()) {
        settings.predictSlowE = parseFigure("--predict-slow-e", options.predictSlowE, 1, costLawLimit);
    }
    for (const std::string* file :
         {&options.csv, &options.plot, &options.distribution, &options.costPlot, &options.offsetPlot}) {
        // `--csv --quiet` would otherwise write a file named --quiet.
        if (file->starts_with("-")) {
            fail("'" + *file + "' is not taken as a file name; write ./" + *file + " for that");
        }
    }
    settings.csv = options.csv;
    settings.plot = options.plot;
    settings.distribution = options.distribution;
    settings.costPlot = options.costPlot;
    settings.offsetPlot = options.offsetPlot;
    settings.quiet = options.quiet;
    settings.verify = options.verify;
    return settings;
}

PlotFormat plotFormat(const std::string& option, const std::string& file) {
    const std::string extension = std::filesystem::path(file).extension().string();
    if (extension != ".png" && extension != ".svg") {
        fail(option + ": " + file + " must end in .svg or .png");
    }
    return extension == ".png" ? PlotFormat::Png : PlotFormat::Svg;
}

void readPlotFormats(Settings& settings) {
    if (!settings.plot.empty()) {
        settings.plotFormat = plotFormat("--plot", settings.plot);
    }
    if (!settings.distribution.empty()) {
        settings.distributionFormat = plotFormat("--distribution", settings.distribution);
    }
    if (!settings.costPlot.empty()) {
        settings.costPlotFormat = plotFormat("--cost-plot", settings.costPlot);
    }
    if (!settings.offsetPlot.empty()) {
        settings.offsetPlotFormat = plotFormat("--offset-plot", settings.offsetPlot);
    }
}

// No two output files may be one file.
void checkFilesDistinct(const Settings& settings) {
    const std::pair<const char*, const std::string*> files[] = {{"--csv", &settings.csv},
                                                                {"--plot", &settings.plot},
                                                                {"--distribution", &settings.distribution},
                                                                {"--cost-plot", &settings.costPlot},
                                                                {"--offset-plot", &settings.offsetPlot}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            if (!files[i].second->empty() && !files[j].second->empty() &&
                std::filesystem::weakly_canonical(*files[i].second) ==
                    std::filesystem::weakly_canonical(*files[j].second)) {
                fail(std::string(files[i].first) + " and " + files[j].first + " name the same file");
            }
        }
    }
}


// The options as CLI11 reads them: figures as text, for parseFigure.
void defineOptions(CLI::App& app, Options& options) {
    app.add_option("--sizes", options.sizes, "Sizes n, separated by commas, e.g. 10,100,1000")
        ->delimiter(',')
        ->type_name("N,...");
    auto* from = app.add_option("--from", options.from, "Smallest size of a log-spaced range")->type_name("N");
    auto* to = app.add_option("--to", options.to, "Largest size of the range (included when on its grid)")
                   ->type_name("N");
    auto* perDecade = app.add_option("--per-decade", options.perDecade, "Sizes per factor of ten in the range")
                          ->capture_default_str()
                          ->type_name("K");
    from->needs(to);
    to->needs(from);
    perDecade->needs(from);
    app.add_option("--trees", options.trees, "Trees per size")->capture_default_str()->type_name("T");
    app.add_option("--seed", options.seed, "Seed of the run (default: from the clock; always printed)")
        ->type_name("S");
    app.add_option("--threads", options.threads,
                   "Worker threads, per rank of an MPI job (default: the cores it may use)")
        ->type_name("N");
    app.add_option("--csv", options.csv, "Write the table as CSV to FILE")->type_name("FILE");
    app.add_option("--plot", options.plot, "Draw the plot to FILE, .svg or .png (needs gnuplot)")->type_name("FILE");
    app.add_option("--distribution", options.distribution,
                   "Draw the measured share of each height beside the exact law to FILE, .svg or .png")
        ->type_name("FILE");
    app.add_option("--show", options.show, "Sizes for --distribution, at most 4 (default: the smallest, the largest and two between)")
        ->delimiter(',')
        ->type_name("N,...");
    app.add_option("--keys", options.keys, "dates (as the programs draw them) or permutation (n distinct keys)")
        ->capture_default_str()
        ->type_name("MODEL");
    app.add_option("--method", options.method,
                   "passes (read off the keys' ranks and times) or split (recursive splitting, no keys\n"
                   "drawn: any n up to 10^12 and beyond; needs --keys permutation)")
        ->capture_default_str()
        ->type_name("WAY");
    app.add_flag("--no-law", options.noLaw, "Skip the exact law: a quicker run without its columns");
    app.add_flag("--quiet", options.quiet, "No progress bar");
    app.add_flag("--verify", options.verify,
                 "Build every tree by insertion too and compare its height (by default each size's first)");
    app.add_flag("--cost", options.cost,
                              "Also count the evaluations of the slow height (recomputingHeight) on each tree,\n"
                              "beside its exact expected cost, for the sizes up to --cost-max");
    app.add_option("--cost-max", options.costMax,
                   "Largest size whose cost is measured (implies --cost; refused when it cannot finish)")
        ->capture_default_str()
        ->type_name("N");
    app.add_option("--cost-plot", options.costPlot,
                   "Draw the cost against n on log-log axes to FILE, .svg or .png (implies --cost)")
        ->type_name("FILE");
    app.add_option("--offset-plot", options.offsetPlot,
                   "Draw mean - (alpha ln n - beta ln ln n) against n, with 95% intervals, to FILE, .svg or .png")
        ->type_name("FILE");
    app.add_option("--predict-slow-e", options.predictSlowE,
                   "Only print the expected work and time of the slow program's E with n = N, then stop")
        ->type_name("N");
    // A repeated option takes its last value, as with most programs.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
}

// Parses the arguments into `options`; false when --help was asked for
// (the help is then written to standard output).
bool parseArguments(CLI::App& app, Options& options, int argc, char** argv) {
    defineOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return false;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        fail(message + " (see --help)");
    }
    for (const char* name : {"--csv", "--plot", "--distribution", "--cost-plot", "--offset-plot"}) {
        const CLI::Option* file = app.get_option(name);
        if (file->count() > 0 && file->as<std::string>().empty()) {
            fail(file->get_name() + ": needs a file name");
        }
    }
    options.cost = options.cost || app.get_option("--cost-max")->count() > 0;
    return true;
}

}  // namespace

std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host) {
    Options options;
    CLI::App app{"Heights of random binary search trees across sizes, beside the exact law of the height\n"
                 "and a chi-square test against it. Each tree is built from n random dates (drawn as the\n"
                 "programs draw them, duplicates dropped) or, with --keys permutation, from n distinct keys\n"
                 "in random order; heights count nodes. Without --sizes or --from: --from 10 --to 10000.\n"
                 "Figures may be written 1000000 or 1e6.",
                 "bst-heights"};
    if (!parseArguments(app, options, argc, argv)) {
        return std::nullopt;
    }
    Settings settings = readSettings(options, host);
    readPlotFormats(settings);
    checkFilesDistinct(settings);
    checkMemory(settings, host.ranks);
    return settings;
}
