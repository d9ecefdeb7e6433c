/*
 * Turns the program's arguments into checked Settings. CommandLine first defines the options on a
 * CLI11 app; after the parse, settings() converts their texts into `given_` and derives what
 * depends on several options or on the host. The sizes are settled before --show is checked, since
 * the shown sizes are picked from them. A rule that is broken ends the reading with a Failure.
 */
#include "study/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "help/CommandLine.h"
#include "study/math/Failure.h"
#include "study/math/SizeGrid.h"
#include "study/run/ExitStatus.h"
#include "study/sampling/SamplingRules.h"

namespace study {

namespace {

// bst-heights as its --help presents it: what it does, the statuses a run
// ends with, and two runs.
help::Tool heightsTool() {
    // The default range is put together from the constants that sizesOf uses, so the help stays
    // right when they change.
    return {"bst-heights",
            "Heights of random binary search trees across sizes, beside the exact law of the height and a "
            "chi-square test against it. Each tree is built from n random dates (drawn as the programs draw them, "
            "duplicates dropped) or, with --keys permutation, from n distinct keys in random order; heights count "
            "nodes. Without --sizes or --from: --from " +
                std::to_string(defaultFrom) + " --to " + std::to_string(defaultTo) +
                ". Figures may be written 1000000 or 1e6.",
            {{0, "the run finished and every file asked for was written (also after --help, --version and "
                 "--predict-slow-e)"},
             {statusNoPlot, "a plot could not be drawn (gnuplot missing, for one); the table, the CSV and the other "
                            "plots are still written"},
             {statusFailed, "a bad argument (no work done), or an output that could not be written; either way "
                            "one line on standard error"},
             {statusMismatch, "the passes or splitting and a tree built by insertion gave different heights"}},
            {{"A quick look, without the exact law:", "bst-heights --sizes 10,100,1000 --no-law"},
             {"Ten to ten million keys in random order, as CSV on standard output:",
              "bst-heights --from 10 --to 1e7 --per-decade 2 --keys permutation --csv -"}}};
}

// --sizes and the range --from .. --to, ascending without repeats; by
// default the range from defaultFrom to defaultTo.
std::vector<std::int64_t> sizesOf(const Given& given) {
    // Listed sizes and a range add up when both are given: --sizes 50 with a range from 10 to 100
    // measures 50 as well as the range's sizes.
    std::vector<std::int64_t> sizes = given.sizes;
    if (given.from) {
        if (given.from->value > given.to.value) {
            fail("--from " + given.from->text + " is above --to " + given.to.text);
        }
        const auto range = sizesPerDecade(given.from->value, given.to.value, given.perDecade);
        sizes.insert(sizes.end(), range.begin(), range.end());
    }
    if (sizes.empty()) {
        // Reached only without --sizes and --from. As --per-decade needs --from, perDecade still
        // has its default of 3 here.
        sizes = sizesPerDecade(defaultFrom, defaultTo, given.perDecade);
    }
    // unique drops only neighbours that are equal, so the sort must come first. shownOf also
    // relies on the ascending order for its binary search and for finding the smallest and
    // largest.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// --show: at most 4 of the sizes, by default the smallest, the largest and
// two between.
std::vector<std::int64_t> shownOf(const std::vector<std::int64_t>& listed, const std::vector<std::int64_t>& sizes) {
    std::vector<std::int64_t> shown;
    for (const std::int64_t n : listed) {
        if (!std::binary_search(sizes.begin(), sizes.end(), n)) {
            fail("--show: " + std::to_string(n) + " is not one of the sizes measured");
        }
        // Repeats are dropped before the count is checked, so 10,10,20 counts as two sizes; the
        // order stays as listed.
        if (std::find(shown.begin(), shown.end(), n) == shown.end()) {
            shown.push_back(n);
        }
    }
    if (shown.size() > 4) {
        fail("--show: at most 4 sizes, not " + std::to_string(shown.size()));
    }
    if (listed.empty()) {
        // `sizes` must not be empty, or this would wrap around.
        const std::size_t last = sizes.size() - 1;
        for (std::size_t i = 0; i < 4; ++i) {
            // Adding 1 before dividing by 3 rounds to the nearest index. Ten sizes (last = 9) give
            // indices 0, 3, 6 and 9; three sizes (last = 2) give 0, 1, 1 and 2. The indices never
            // fall, so comparing with the last one shown is enough to skip a repeat.
            const std::int64_t n = sizes[(i * last + 1) / 3];
            if (shown.empty() || shown.back() != n) {
                shown.push_back(n);
            }
        }
    }
    return shown;
}

// Refuses two outputs of one file.
void checkDistinctFiles(const std::vector<OutputRequest>& outputs) {
    for (auto a = outputs.begin(); a != outputs.end(); ++a) {
        for (auto b = a + 1; b != outputs.end(); ++b) {
            // weakly_canonical accepts a path whose file does not exist yet, which canonical would
            // report as an error.
            if (a->file != "-" &&
                std::filesystem::weakly_canonical(a->file) == std::filesystem::weakly_canonical(b->file)) {
                fail(std::string(a->kind->option) + " and " + b->kind->option + " name the same file");
            }
        }
    }
}

}  // namespace

// The options are bound to fields of this object's `given_`, so it has to stay where it is until
// settings() has run.
CommandLine::CommandLine(CLI::App& app) : table_(app) {
    help::defineCommandLine(app, heightsTool(), [&] { addOptions(table_, given_); });
}

Settings CommandLine::settings(const Host& host) {
    // Must come first: until then `given_` holds just the defaults, and everything below reads
    // from it.
    table_.convert();
    Settings settings = given_.settings;
    Sampling& sampling = settings.sampling;
    sampling.sizes = sizesOf(given_);
    sampling.threadsPerProcess = given_.threads ? *given_.threads : coresAvailable(host);
    checkMethodTakesKeys(sampling.method, sampling.keys, commandLineSpelling);
    settings.show = shownOf(given_.shown, sampling.sizes);
    checkDistinctFiles(settings.outputs);
    // An output drawn from the cost, such as --cost-plot, turns the measurement on even without
    // --cost.
    settings.cost = settings.cost || std::any_of(settings.outputs.begin(), settings.outputs.end(),
                                                 [](const OutputRequest& o) { return o.kind->needsCost; });
    return settings;
}

std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host) {
    CLI::App app{"", "bst-heights"};
    // Made before the parse, because making it is what defines the options on the app.
    CommandLine line(app);
    if (!help::parse<Failure>(app, argc, argv)) {
        return std::nullopt;
    }
    return line.settings(host);
}

}  // namespace study
