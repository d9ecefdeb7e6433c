#include "study/cli/Options.h"

#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <thread>

#include "study/cli/Failure.h"
#include "study/math/CostLaw.h"
#include "study/math/SizeGrid.h"
#include "study/sampling/Measurement.h"

namespace {

// What one stored date costs: the node and its allocator chunk.
constexpr std::int64_t bytesPerNode = 48;
// The passes' arrays: a slot of 8 bytes and the radix sort's second one for
// dates, or a 4-byte place in the shuffled order for a permutation.
constexpr std::int64_t bytesPerDatePassKey = 16;
constexpr std::int64_t bytesPerPermutationPassKey = 12;

// Figures arrive as text and are read here, strictly: CLI11 would wrap a
// negative seed, take a number past the 64-bit range as the largest one, and
// read 0x10 as 16.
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
    bool noLaw = false;
    bool quiet = false;
    bool verify = false;
    bool cost = false;
    std::string costMax = "2000";
    std::string costPlot;
    std::string predictSlowE;
};

// A whole number as written: an optional sign, decimal digits and an
// optional power of ten (1e6, 25e4); its value, or that it is too large.
struct Figure {
    bool negative = false;
    bool tooLarge = false;  // beyond 64 bits
    std::uint64_t magnitude = 0;
};

// Reads the decimal digits at `at` into `value`, or notes that they are
// too many for 64 bits; false when there are none.
bool readDigits(const char*& at, const char* end, std::uint64_t& value, bool& tooLarge) {
    if (at == end || *at < '0' || *at > '9') {
        return false;
    }
    const auto [after, error] = std::from_chars(at, end, value);
    tooLarge = error == std::errc::result_out_of_range;
    at = after;
    return true;
}

void scaleByPowerOfTen(Figure& figure, std::uint64_t exponent, bool hugeExponent) {
    for (std::uint64_t i = 0; figure.magnitude != 0 && !figure.tooLarge && (hugeExponent || i < exponent); ++i) {
        figure.tooLarge = figure.magnitude > std::numeric_limits<std::uint64_t>::max() / 10;
        figure.magnitude *= 10;
    }
}

// Nothing when the text is not such a number; `why` then says what it is.
std::optional<Figure> readFigure(const std::string& text, std::string& why) {
    const char* at = text.data();
    const char* const end = at + text.size();
    Figure figure;
    if (at != end && (*at == '-' || *at == '+')) {
        figure.negative = *at++ == '-';
    }
    why = "is not a whole number";
    if (!readDigits(at, end, figure.magnitude, figure.tooLarge)) {
        return std::nullopt;
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at != end && *at == '-') {
            why = "has a negative power of ten";
            return std::nullopt;
        }
        std::uint64_t exponent = 0;
        bool hugeExponent = false;
        if (!readDigits(at, end, exponent, hugeExponent)) {
            return std::nullopt;
        }
        scaleByPowerOfTen(figure, exponent, hugeExponent);
    }
    if (at != end) {
        return std::nullopt;
    }
    return figure;
}

// A whole number from `lowest` (0 or more) to `highest`, each rule broken
// named in the message.
template <typename Integer>
Integer parseFigure(const std::string& option, const std::string& text, Integer lowest, Integer highest) {
    std::string why;
    const std::optional<Figure> figure = readFigure(text, why);
    if (!figure) {
        fail(option + ": '" + text + "' " + why);
    }
    if (figure->negative && (figure->magnitude != 0 || figure->tooLarge)) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    if (figure->tooLarge || figure->magnitude > static_cast<std::uint64_t>(highest)) {
        fail(option + ": " + text + " is too large (at most " + std::to_string(highest) + ")");
    }
    const auto value = static_cast<Integer>(figure->magnitude);
    if (value < lowest) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    return value;
}

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return treeSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    getpid(), 0);
}

// The cores this process may run on (what nproc reports), which can be
// fewer than the machine has.
unsigned coresAvailable() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return static_cast<unsigned>(std::min(CPU_COUNT(&cores), 1024));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, 1024U);
}

std::int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

std::string gigabytes(double bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f GB", bytes / 1e9);
    return buffer;
}

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// --sizes and the range --from .. --to, ascending without repeats.
std::vector<std::int64_t> readSizes(const Options& options) {
    std::vector<std::int64_t> sizes;
    for (const std::string& text : options.sizes) {
        sizes.push_back(parseFigure<std::int64_t>("--sizes", text, 1, largestSize));
    }
    if (!options.from.empty()) {
        const auto from = parseFigure<std::int64_t>("--from", options.from, 1, largestSize);
        const auto to = parseFigure<std::int64_t>("--to", options.to, 1, largestSize);
        const auto perDecade = parseFigure<int>("--per-decade", options.perDecade, 1, 1000);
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
        const auto n = parseFigure<std::int64_t>("--show", text, 1, largestSize);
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

Settings readSettings(const Options& options) {
    Settings settings;
    settings.sizes = readSizes(options);
    settings.trees = parseFigure<std::int64_t>("--trees", options.trees, 1, 1'000'000'000);
    settings.seed = options.seed.empty() ? clockSeed()
                                         : parseFigure<std::uint64_t>("--seed", options.seed, 0,
                                                                      std::numeric_limits<std::uint64_t>::max());
    settings.threads = options.threads.empty() ? coresAvailable()
                                               : parseFigure<unsigned>("--threads", options.threads, 1, 1024);
    if (options.keys != "dates" && options.keys != "permutation") {
        fail("--keys: '" + options.keys + "' is neither dates nor permutation");
    }
    settings.keys = options.keys == "dates" ? Keys::Dates : Keys::Permutation;
    settings.noLaw = options.noLaw;
    settings.show = readShown(options, settings.sizes);
    settings.costMax = parseFigure<std::int64_t>("--cost-max", options.costMax, 1, largestSize);
    settings.cost = options.cost || !options.costPlot.empty();
    if (!options.predictSlowE.empty()) {
        settings.predictSlowE = parseFigure<std::int64_t>("--predict-slow-e", options.predictSlowE, 1, costLawLimit);
    }
    for (const std::string* file : {&options.csv, &options.plot, &options.distribution, &options.costPlot}) {
        // `--csv --quiet` would otherwise write a file named --quiet.
        if (file->starts_with("-")) {
            fail("'" + *file + "' is not taken as a file name; write ./" + *file + " for that");
        }
    }
    settings.csv = options.csv;
    settings.plot = options.plot;
    settings.distribution = options.distribution;
    settings.costPlot = options.costPlot;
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
}

// No two output files may be one file.
void checkFilesDistinct(const Settings& settings) {
    const std::pair<const char*, const std::string*> files[] = {{"--csv", &settings.csv},
                                                                {"--plot", &settings.plot},
                                                                {"--distribution", &settings.distribution},
                                                                {"--cost-plot", &settings.costPlot}};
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

void checkMemory(const Settings& settings) {
    // Each worker holds the passes' arrays for one tree at a time; a tree
    // is built by insertion for the first tree of a size (every tree with
    // --verify, or of the sizes whose cost is measured), and no tree of
    // dates holds more than the distinct dates there are.
    const std::int64_t largest = settings.sizes.back();
    const auto treeKeys = static_cast<double>(
        settings.keys == Keys::Dates ? std::min(largest, distinctRandomDates()) : largest);
    const auto tasks = static_cast<double>(settings.sizes.size()) * static_cast<double>(settings.trees);
    const double workers = std::min(static_cast<double>(settings.threads), tasks);
    const double built = settings.verify ? workers : 1;
    const double needed =
        workers * static_cast<double>(largest) *
            static_cast<double>(settings.keys == Keys::Dates ? bytesPerDatePassKey : bytesPerPermutationPassKey) +
        built * (static_cast<double>(largest) * sizeof(Date) + treeKeys * bytesPerNode);  // its draws, its nodes
    const std::int64_t available = physicalMemory();
    if (available > 0 && needed > static_cast<double>(available)) {
        fail("size " + std::to_string(largest) + " needs about " + gigabytes(needed) + " with " +
             std::to_string(static_cast<long long>(workers)) + " threads" + (settings.verify ? " and --verify" : "") +
             ", more than the " + gigabytes(static_cast<double>(available)) + " of memory here");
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
    app.add_option("--threads", options.threads, "Worker threads (default: all cores)")->type_name("N");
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
    for (const char* name : {"--csv", "--plot", "--distribution", "--cost-plot"}) {
        const CLI::Option* file = app.get_option(name);
        if (file->count() > 0 && file->as<std::string>().empty()) {
            fail(file->get_name() + ": needs a file name");
        }
    }
    options.cost = options.cost || app.get_option("--cost-max")->count() > 0;
    return true;
}

}  // namespace

std::optional<Settings> readCommandLine(int argc, char** argv) {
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
    Settings settings = readSettings(options);
    readPlotFormats(settings);
    checkFilesDistinct(settings);
    checkMemory(settings);
    return settings;
}
