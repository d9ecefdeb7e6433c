/*
 * Turns the command line into checked Settings, passing each refusal to fail with a message that
 * names the cause. CLI11 only sorts the arguments into the text fields of Options. readSettings
 * then converts the figures, fills in defaults and settles which sizes are measured and shown.
 * After that come the checks on plot formats and on clashing output files, and last an estimate of
 * the memory the run needs. The order matters, since later steps rely on the sizes being sorted,
 * distinct and not empty.
 */
#include "study/Options.h"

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

#include "study/CostLaw.h"
#include "study/Failure.h"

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
    // An empty string stands for an option not given, here and in the other text fields without a
    // default. That is how readSettings knows to skip the range, draw a seed from the clock or
    // count the cores.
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
    // The default is present even when the option is absent, so readCommandLine asks CLI11 whether
    // --cost-max was really used.
    std::string costMax = "2000";
    std::string costPlot;
    std::string predictSlowE;
};

// A whole number in decimal, or in the shorthand 1e6 / 25e4 (an integer
// times a power of ten), between `lowest` and `highest`.
template <typename Integer>
Integer parseFigure(const std::string& option, const std::string& text, Integer lowest, Integer highest) {
    // from_chars stops at the first character it cannot use, and `at` marks that place. The text
    // is a plain number only if `at` reaches `end`: 0x10 stops at the x after reading 0 and is
    // refused below. Empty text is an error from the start.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    Integer value = 0;
    auto [at, error] = std::from_chars(begin, end, value);
    const bool negative = !text.empty() && text[0] == '-';
    // For 25e4, `value` is 25 and `at` points to the e; the exponent 4 is then read from the rest,
    // and four steps of the loop give 250000. The exponent is unsigned and must use up the text,
    // so 1e, 1e-3 and 1e4x are refused.
    if (error == std::errc() && at != end && (*at == 'e' || *at == 'E') && !negative) {
        unsigned exponent = 0;
        auto [last, exponentError] = std::from_chars(at + 1, end, exponent);
        if (exponentError != std::errc() || last != end) {
            fail(option + ": '" + text + "' is not a whole number");
        }
        // Stopping at zero keeps a figure such as 0e4000000000 from looping billions of times. Any
        // other value passes the type's limit within a few steps and leaves through the break.
        for (unsigned i = 0; i < exponent && value != 0; ++i) {
            // Tested before multiplying, because a signed overflow would be undefined and an
            // unsigned one would wrap to a small, plausible number.
            if (value > std::numeric_limits<Integer>::max() / 10) {
                error = std::errc::result_out_of_range;
                break;
            }
            value *= 10;
        }
        // The whole text has been used, which the checks below need to see to accept the figure.
        at = end;
    }
    // This comes before the general check so that a number the type cannot hold is reported with
    // the limit, not as something that is no number.
    if (error == std::errc::result_out_of_range || (error == std::errc() && at == end && value > highest)) {
        fail(option + ": " + text + " is too large (at most " + std::to_string(highest) + ")");
    }
    if (error != std::errc() || at != end) {
        fail(option + ": '" + text + "' is not a whole number");
    }
    // Negative text gets this far only for signed types: -5 for --trees is told the minimum, while
    // for --seed from_chars takes no minus sign and the message is "not a whole number".
    if (value < lowest) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    return value;
}

// The process id goes in beside the time, so that runs started at the same instant can still
// differ.
std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return treeSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    getpid(), 0);
}

// The cores this process may run on (what nproc reports), which can be
// fewer than the machine has.
unsigned coresAvailable() {
    // The affinity mask is tried first. If it cannot be read, hardware_concurrency stands in, and
    // as that may return 0 the clamp raises it to one thread. The ceiling of 1024 is the one
    // --threads has.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return static_cast<unsigned>(std::min(CPU_COUNT(&cores), 1024));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, 1024U);
}

// Returns 0 when the system does not report either figure; checkMemory then lets the run go ahead
// unchecked.
std::int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

// Decimal gigabytes, so 2500000000 bytes read as 2.5 GB.
std::string gigabytes(double bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f GB", bytes / 1e9);
    return buffer;
}

// The readers of sizes set no limit of their own beyond the type; whether a size is practical is
// left to checkMemory.
constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// Expects the options as parsed, with --cost already switched on if --cost-max was given. The
// output file names are only checked here; readCommandLine copies them into the settings later.
Settings readSettings(const Options& options) {
    Settings settings;
    for (const std::string& text : options.sizes) {
        settings.sizes.push_back(parseFigure<std::int64_t>("--sizes", text, 1, largestSize));
    }
    // readCommandLine makes --from and --to require each other, so --to needs no test of its own.
    // The range is added to any sizes listed with --sizes rather than replacing them.
    if (!options.from.empty()) {
        const auto from = parseFigure<std::int64_t>("--from", options.from, 1, largestSize);
        const auto to = parseFigure<std::int64_t>("--to", options.to, 1, largestSize);
        const auto perDecade = parseFigure<int>("--per-decade", options.perDecade, 1, 1000);
        if (from > to) {
            fail("--from " + options.from + " is above --to " + options.to);
        }
        const auto range = logSpacedSizes(from, to, perDecade);
        settings.sizes.insert(settings.sizes.end(), range.begin(), range.end());
    }
    if (settings.sizes.empty()) {
        settings.sizes = logSpacedSizes(10, 10'000, 3);
    }
    // Sorting must come before unique, which drops only neighbouring duplicates. The search for
    // --show, the choice of default sizes and checkMemory's use of back() as the largest size all
    // depend on this order.
    std::sort(settings.sizes.begin(), settings.sizes.end());
    settings.sizes.erase(std::unique(settings.sizes.begin(), settings.sizes.end()), settings.sizes.end());
    settings.trees = parseFigure<std::int64_t>("--trees", options.trees, 1, 1'000'000'000);
    // Only missing text brings in the clock, so --seed 0 is a real seed and not a request for a
    // random one.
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
    for (const std::string& text : options.show) {
        const auto n = parseFigure<std::int64_t>("--show", text, 1, largestSize);
        if (!std::binary_search(settings.sizes.begin(), settings.sizes.end(), n)) {
            fail("--show: " + text + " is not one of the sizes measured");
        }
        // Repeats are dropped while the order given is kept. The limit of four is tested
        // afterwards, so 10,10,20,50,100 still counts as four sizes.
        if (std::find(settings.show.begin(), settings.show.end(), n) == settings.show.end()) {
            settings.show.push_back(n);
        }
    }
    if (settings.show.size() > 4) {
        fail("--show: at most 4 sizes, not " + std::to_string(settings.show.size()));
    }
    if (options.show.empty()) {
        // The smallest, the largest and two between.
        const std::size_t last = settings.sizes.size() - 1;
        for (std::size_t i = 0; i < 4; ++i) {
            // Spreads four picks evenly over the indices, the + 1 rounding to the nearest. With
            // ten sizes, `last` is 9 and the picks are 0, 3, 6 and 9. With two sizes they are 0,
            // 0, 1 and 1; as the indices never fall, comparing with the last pick is enough to
            // drop repeats.
            const std::int64_t n = settings.sizes[(i * last + 1) / 3];
            if (settings.show.empty() || settings.show.back() != n) {
                settings.show.push_back(n);
            }
        }
    }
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
    return settings;
}

// Needs sorted, non-empty sizes. For one size of 1e8 in permutation mode with 200 trees, 8 threads
// and no --verify, the passes take 8 * 1e8 * 12 bytes, or 9.6 GB, and the one inserted tree adds
// 4.8 GB of nodes plus its draws.
void checkMemory(const Settings& settings) {
    // Each worker holds the passes' arrays for one tree at a time; a tree
    // is built by insertion for the first tree of a size (every tree with
    // --verify, or of the sizes whose cost is measured), and no tree of
    // dates holds more than the distinct dates there are.
    const std::int64_t largest = settings.sizes.back();
    const auto treeKeys = static_cast<double>(
        settings.keys == Keys::Dates ? std::min(largest, distinctRandomDates()) : largest);
    // Worked out in double, since a huge size or tree count could overflow 64-bit integers here
    // and make the need look small.
    const auto tasks = static_cast<double>(settings.sizes.size()) * static_cast<double>(settings.trees);
    // Threads beyond the number of trees have nothing to hold: 3 sizes with 1 tree each occupy at
    // most 3 workers, even with --threads 16.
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

}  // namespace

// Returns nothing when help was asked for and has been printed, so the caller has no run to do;
// otherwise the settings are complete.
std::optional<Settings> readCommandLine(int argc, char** argv) {
    Options options;
    CLI::App app{"Heights of random binary search trees across sizes, beside the exact law of the height\n"
                 "and a chi-square test against it. Each tree is built from n random dates (drawn as the\n"
                 "programs draw them, duplicates dropped) or, with --keys permutation, from n distinct keys\n"
                 "in random order; heights count nodes. Without --sizes or --from: --from 10 --to 10000.\n"
                 "Figures may be written 1000000 or 1e6.",
                 "bst-heights"};
    app.add_option("--sizes", options.sizes, "Sizes n, separated by commas, e.g. 10,100,1000")
        ->delimiter(',')
        ->type_name("N,...");
    auto* from = app.add_option("--from", options.from, "Smallest size of a log-spaced range")->type_name("N");
    auto* to = app.add_option("--to", options.to, "Largest size of the range (included when on its grid)")
                   ->type_name("N");
    auto* perDecade = app.add_option("--per-decade", options.perDecade, "Sizes per factor of ten in the range")
                          ->capture_default_str()
                          ->type_name("K");
    // The range needs both ends, and --per-decade means nothing without it. CLI11 enforces this
    // while parsing, before any figure is read.
    from->needs(to);
    to->needs(from);
    perDecade->needs(from);
    app.add_option("--trees", options.trees, "Trees per size")->capture_default_str()->type_name("T");
    app.add_option("--seed", options.seed, "Seed of the run (default: from the clock; always printed)")
        ->type_name("S");
    app.add_option("--threads", options.threads, "Worker threads (default: all cores)")->type_name("N");
    auto* csv = app.add_option("--csv", options.csv, "Write the table as CSV to FILE")->type_name("FILE");
    auto* plot = app.add_option("--plot", options.plot, "Draw the plot to FILE, .svg or .png (needs gnuplot)")->type_name("FILE");
    auto* distribution =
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
    auto* costMax = app.add_option("--cost-max", options.costMax,
                                   "Largest size whose cost is measured (implies --cost; refused when it cannot finish)")
                        ->capture_default_str()
                        ->type_name("N");
    auto* costPlot = app.add_option("--cost-plot", options.costPlot,
                                    "Draw the cost against n on log-log axes to FILE, .svg or .png (implies --cost)")
                         ->type_name("FILE");
    app.add_option("--predict-slow-e", options.predictSlowE,
                   "Only print the expected work and time of the slow program's E with n = N, then stop")
        ->type_name("N");
    // A repeated option takes its last value, as with most programs.
    for (CLI::Option* option : app.get_options()) {
        // --sizes and --show take many values and are left out, so repeating them adds to the
        // list: --sizes 10 --sizes 20 gives both, whereas --trees 5 --trees 9 gives 9.
        if (option->get_items_expected_max() == 1) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }

    // CallForHelp derives from ParseError, so its handler has to stay first or --help would be
    // reported as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        // CLI11 may spread a message over several lines; this keeps the report on one.
        std::replace(message.begin(), message.end(), '\n', ' ');
        fail(message + " (see --help)");
    }

    // Later code reads an empty name as "not given", so without this check --csv "" would be
    // ignored without a word.
    for (const CLI::Option* file : {csv, plot, distribution, costPlot}) {
        if (file->count() > 0 && file->as<std::string>().empty()) {
            fail(file->get_name() + ": needs a file name");
        }
    }
    // This has to precede readSettings, which copies the flag into the settings.
    options.cost = options.cost || costMax->count() > 0;
    Settings settings = readSettings(options);


    const auto formatOf = [](const std::string& option, const std::string& file) {
        // The comparison is exact, so .PNG is refused. So is a file called just .png, which the
        // library treats as a name without an extension.
        const std::string extension = std::filesystem::path(file).extension().string();
        if (extension != ".png" && extension != ".svg") {
            fail(option + ": " + file + " must end in .svg or .png");
        }
        return extension == ".png" ? PlotFormat::Png : PlotFormat::Svg;
    };
    if (!options.plot.empty()) {
        settings.plotFormat = formatOf("--plot", options.plot);
    }
    if (!options.distribution.empty()) {
        settings.distributionFormat = formatOf("--distribution", options.distribution);
    }
    if (!options.costPlot.empty()) {
        settings.costPlotFormat = formatOf("--cost-plot", options.costPlot);
    }
    const std::pair<const char*, const std::string*> files[] = {{"--csv", &options.csv},
                                                                {"--plot", &options.plot},
                                                                {"--distribution", &options.distribution},
                                                                {"--cost-plot", &options.costPlot}};
    // Takes each pair once, six for the four files, and skips names not given. Comparing resolved
    // paths catches an existing file reached by two spellings, such as through a symbolic link,
    // and does not require the files to exist yet.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            if (!files[i].second->empty() && !files[j].second->empty() &&
                std::filesystem::weakly_canonical(*files[i].second) ==
                    std::filesystem::weakly_canonical(*files[j].second)) {
                fail(std::string(files[i].first) + " and " + files[j].first + " name the same file");
            }
        }
    }
    settings.csv = options.csv;
    settings.plot = options.plot;
    settings.distribution = options.distribution;
    settings.costPlot = options.costPlot;
    settings.quiet = options.quiet;
    settings.verify = options.verify;
    // Must follow the assignment of `verify`, which decides how many inserted trees the estimate
    // counts at once.
    checkMemory(settings);
    return settings;
}
