#include "study/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

#include "study/cli/Cores.h"
#include "study/cli/Failure.h"
#include "study/cli/Figures.h"
#include "study/cli/Version.h"
#include "study/math/CostLaw.h"
#include "study/math/SizeGrid.h"
#include "study/sampling/Measurement.h"
#include "study/sampling/ModelNames.h"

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
    std::vector<std::string> files = std::vector<std::string>(outputKinds().size());  // by output kind
    std::vector<std::string> show;
    std::string keys = "dates";
    std::string method = "passes";
    bool noLaw = false;
    bool quiet = false;
    bool verify = false;
    bool cost = false;
    std::string costMax = "2000";
    std::string predictSlowE;
};

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// --sizes and the range --from .. --to, ascending without repeats.
std::vector<std::int64_t> readSizes(const Options& options) {
    std::vector<std::int64_t> sizes;
    for (const std::string& list : options.sizes) {
        const auto listed = parseFigureList("--sizes", list, 1, largestSize);
        sizes.insert(sizes.end(), listed.begin(), listed.end());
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
    for (const std::string& list : options.show) {
        for (const std::int64_t n : parseFigureList("--show", list, 1, largestSize)) {
            if (!std::binary_search(sizes.begin(), sizes.end(), n)) {
                fail("--show: " + std::to_string(n) + " is not one of the sizes measured");
            }
            if (std::find(shown.begin(), shown.end(), n) == shown.end()) {
                shown.push_back(n);
            }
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

Keys readKeys(const std::string& keys) {
    if (const std::optional<Keys> named = keysNamed(keys)) {
        return *named;
    }
    fail("--keys: '" + keys + "' is neither dates nor permutation");
}

// Whether trees of `keys` can be split: the split law is that of distinct
// keys in uniformly random order.
void checkSplittable(Keys keys) {
    switch (keys) {
        case Keys::Permutation:
            return;
        case Keys::Dates:
            fail("--method split needs --keys permutation: repeated dates and their uneven draw make the order of "
                 "first draws non-uniform, so a tree of dates is not split uniformly");
    }
}

Method readMethod(const std::string& method, Keys keys) {
    const std::optional<Method> named = methodNamed(method);
    if (!named) {
        fail("--method: '" + method + "' is neither passes nor split");
    }
    switch (*named) {
        case Method::Passes:
            break;
        case Method::Split:
            checkSplittable(keys);
            break;
    }
    return *named;
}

Sampling readSampling(const Options& options, const Host& host) {
    Sampling sampling;
    sampling.sizes = readSizes(options);
    sampling.treesPerSize = parseFigure("--trees", options.trees, 1, 1'000'000'000);
    sampling.threadsPerProcess = options.threads.empty()
                                     ? coresAvailable(host)
                                     : static_cast<unsigned>(parseFigure("--threads", options.threads, 1, 1024));
    sampling.keys = readKeys(options.keys);
    sampling.method = readMethod(options.method, sampling.keys);
    sampling.verifyEveryTree = options.verify;
    return sampling;
}

// The output files asked for, each of a kind it takes, no two the same file.
std::vector<OutputRequest> readOutputs(const Options& options) {
    std::vector<OutputRequest> outputs;
    for (std::size_t i = 0; i < outputKinds().size(); ++i) {
        const OutputKind& kind = outputKinds()[i];
        const std::string& file = options.files[i];
        // `--csv --quiet` would otherwise write a file named --quiet.
        if (file.starts_with("-") && !(file == "-" && kind.toStandardOutput)) {
            fail("'" + file + "' is not taken as a file name; write ./" + file + " for that");
        }
        if (!file.empty()) {
            outputs.push_back({&kind, file, kind.drawn ? plotFormat(kind, file) : PlotFormat::Svg});
        }
    }
    for (auto a = outputs.begin(); a != outputs.end(); ++a) {
        for (auto b = a + 1; b != outputs.end(); ++b) {
            if (a->file != "-" &&
                std::filesystem::weakly_canonical(a->file) == std::filesystem::weakly_canonical(b->file)) {
                fail(std::string(a->kind->option) + " and " + b->kind->option + " name the same file");
            }
        }
    }
    return outputs;
}

Settings readSettings(const Options& options, const Host& host) {
    Settings settings;
    settings.sampling = readSampling(options, host);
    if (!options.seed.empty()) {
        settings.seed =
            parseUnsignedFigure("--seed", options.seed, 0, std::numeric_limits<std::uint64_t>::max());
    }
    settings.noLaw = options.noLaw;
    settings.show = readShown(options, settings.sampling.sizes);
    settings.costMax = parseFigure("--cost-max", options.costMax, 1, largestSize);
    if (!options.predictSlowE.empty()) {
        settings.predictSlowE = parseFigure("--predict-slow-e", options.predictSlowE, 1, costLawLimit);
    }
    settings.outputs = readOutputs(options);
    settings.cost = options.cost || std::any_of(settings.outputs.begin(), settings.outputs.end(),
                                                [](const OutputRequest& o) { return o.kind->needsCost; });
    settings.quiet = options.quiet;
    return settings;
}

// The sizes: a list, a log-spaced range, or both.
void defineSizeOptions(CLI::App& app, Options& options) {
    app.add_option("--sizes", options.sizes, "Sizes n, separated by commas, e.g. 10,100,1000")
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
}

// The options as CLI11 reads them: figures as text, for parseFigure.
void defineOptions(CLI::App& app, Options& options) {
    defineSizeOptions(app, options);
    app.add_option("--trees", options.trees, "Trees per size")->capture_default_str()->type_name("T");
    app.add_option("--seed", options.seed, "Seed of the run (default: from the clock; always printed)")
        ->type_name("S");
    app.add_option("--threads", options.threads,
                   "Worker threads, per rank of an MPI job (default: the cores it may use)")
        ->type_name("N");
    for (std::size_t i = 0; i < outputKinds().size(); ++i) {
        app.add_option(outputKinds()[i].option, options.files[i], outputKinds()[i].help)->type_name("FILE");
    }
    app.add_option("--show", options.show, "Sizes for --distribution, at most 4 (default: the smallest, the largest and two between)")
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

// What --help ends with: the statuses a run ends with, and two runs.
std::string helpFooter() {
    return "Exit status:\n"
           "  0  the run finished and every file asked for was written (also after --help,\n"
           "     --version and --predict-slow-e)\n"
           "  " + std::to_string(statusNoPlot) +
           "  a plot could not be drawn (gnuplot missing, for one); the table, the CSV and\n"
           "     the other plots are still written\n"
           "  " + std::to_string(statusFailed) +
           "  a bad argument (no work done), or an output that could not be written; either\n"
           "     way one line on standard error\n"
           "  " + std::to_string(statusMismatch) +
           "  the passes or splitting and a tree built by insertion gave different heights\n"
           "\n"
           "Examples:\n"
           "  A quick look, without the exact law:\n"
           "    bst-heights --sizes 10,100,1000 --no-law\n"
           "  Ten to ten million keys in random order, as CSV on standard output:\n"
           "    bst-heights --from 10 --to 1e7 --per-decade 2 --seed 7 --keys permutation --csv -\n";
}

// Parses the arguments into `options`; false when --help or --version was
// asked for (the answer is then written to standard output).
bool parseArguments(CLI::App& app, Options& options, int argc, char** argv) {
    defineOptions(app, options);
    app.set_version_flag("--version", std::string("bst-heights ") + toolVersion(), "Print the version, then stop");
    app.footer(helpFooter());
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return false;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return false;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        fail(message + " (see --help)");
    }
    for (const OutputKind& kind : outputKinds()) {
        const CLI::Option* file = app.get_option(kind.option);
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
    return readSettings(options, host);
}

bool Settings::writesStandardOutput() const {
    return std::any_of(outputs.begin(), outputs.end(), [](const OutputRequest& o) { return o.file == "-"; });
}

bool Settings::drawsCurve(LawCurve curve) const {
    return std::any_of(outputs.begin(), outputs.end(), [&](const OutputRequest& o) { return o.kind->curve == curve; });
}
