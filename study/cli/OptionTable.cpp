/*
 * Holds the options as two constant tables and reads the figures given for them. Each entry ties
 * an option's name to the OptionValues member that stores its text and to the range its figures
 * must keep. The reading functions look an entry up by name, take the text through its member
 * pointer or from the caller, and hand both to the parsers with the entry's bounds. A new option
 * thus needs an entry here and a member to store into, and its range is enforced once its value is
 * read through these functions.
 */
#include "study/cli/OptionTable.h"

#include <array>
#include <stdexcept>

#include "study/cli/Figures.h"
#include "study/math/CostLaw.h"
#include "study/sampling/Measurement.h"
#include "study/sampling/ModelNames.h"
#include "study/sampling/SamplingRules.h"

namespace study {

namespace {

// The entries, in the help's order.
const std::array<OptionEntry, 9> samplingTable{{
    {.name = "--sizes",
     .help = "Sizes n, separated by commas, e.g. 10,100,1000",
     .value = &OptionValues::sizes,
     .takes = "N,..."},
    {.name = "--from",
     .help = "Smallest size of a log-spaced range (with --to)",
     .value = &OptionValues::from,
     .takes = "N",
     .needs = {"--to"}},
    {.name = "--to",
     .help = "Largest size of the range (included when on its grid)",
     .value = &OptionValues::to,
     .takes = "N",
     .needs = {"--from"}},
    {.name = "--per-decade",
     .help = "Sizes per factor of ten in the range",
     .value = &OptionValues::perDecade,
     .takes = "K",
     .defaultText = "3",
     .range = {1, 1000},
     .needs = {"--from"}},
    {.name = "--trees",
     .help = "Trees per size",
     .value = &OptionValues::trees,
     .takes = "T",
     .defaultText = std::to_string(Sampling{}.treesPerSize),
     .range = {1, mostTreesPerSize}},
    {.name = "--seed",
     .help = "Seed of the run (default: from the clock; always printed)",
     .value = &OptionValues::seed,
     .takes = "S",
     .range = {0, std::numeric_limits<std::uint64_t>::max()}},
    {.name = "--threads",
     .help = "Worker threads, per rank of an MPI job (default: the cores it may use)",
     .value = &OptionValues::threads,
     .takes = "N",
     .range = {1, mostThreads}},
    {.name = "--keys",
     .help = "dates (as the programs draw them) or permutation (n distinct keys)",
     .value = &OptionValues::keys,
     .takes = "MODEL",
     .defaultText = nameOf(Sampling{}.keys),
     .words = {nameOf(Keys::Dates), nameOf(Keys::Permutation)}},
    {.name = "--method",
     .help = "passes (read off the keys' ranks and times) or split (recursive splitting, no keys drawn: any n "
             "up to 10^12 and beyond; needs --keys permutation)",
     .value = &OptionValues::method,
     .takes = "WAY",
     .defaultText = nameOf(Sampling{}.method),
     .words = {nameOf(Method::Passes), nameOf(Method::Split)}},
}};

// Entries without a range take the default of 1 to largestSize. Options without a default text
// stay empty when not given, which is how the readers of the settings tell that they were left
// out.
const std::array<OptionEntry, 7> runTable{{
    {.name = "--show",
     .help = "Sizes for --distribution, at most 4 (default: the smallest, the largest and two between)",
     .value = &OptionValues::show,
     .takes = "N,..."},
    {.name = "--no-law",
     .help = "Skip the exact law: a quicker run without its columns",
     .value = &OptionValues::noLaw},
    {.name = "--quiet", .help = "No progress bar", .value = &OptionValues::quiet},
    {.name = "--verify",
     .help = "Build every tree by insertion too and compare its height (by default each size's first)",
     .value = &OptionValues::verify},
    {.name = "--cost",
     .help = "Also count the evaluations of the slow height (recomputingHeight) on each tree, beside its exact "
             "expected cost, for the sizes up to --cost-max",
     .value = &OptionValues::cost},
    {.name = "--cost-max",
     .help = "Largest size whose cost is measured (implies --cost; refused when it cannot finish)",
     .value = &OptionValues::costMax,
     .takes = "N",
     .defaultText = std::to_string(defaultCostMax),
     .turnsOn = &OptionValues::cost},
    {.name = "--predict-slow-e",
     .help = "Only print the expected work and time of the slow program's E with n = N, then stop",
     .value = &OptionValues::predictSlowE,
     .takes = "N",
     .range = {1, static_cast<std::uint64_t>(costLawLimit)}},
}};

// The entry of the option `name`.
const OptionEntry& option(std::string_view name) {
    // The list of pointers is temporary, but the entries lie in the constant tables, so the
    // reference returned stays valid after it is gone.
    for (const OptionEntry* entry : everyOption()) {
        if (entry->name == name) {
            return *entry;
        }
    }
    // A wrong name here is a mistake in the calling code, not in the user's arguments, so it is a
    // logic_error and not a Failure.
    throw std::logic_error("no option " + std::string(name));
}

}  // namespace

// The span views the table without copying it. The table's strings are set up at program start, so
// other files' static initializers must not call this.
std::span<const OptionEntry> samplingOptions() {
    return samplingTable;
}

std::span<const OptionEntry> runOptions() {
    return runTable;
}

std::vector<const OptionEntry*> everyOption() {
    std::vector<const OptionEntry*> every;
    // Sampling options come first, then run options, and the pointers refer to the tables
    // themselves, not to copies.
    for (const std::span<const OptionEntry> table : {samplingOptions(), runOptions()}) {
        for (const OptionEntry& entry : table) {
            every.push_back(&entry);
        }
    }
    return every;
}

// Meant for options stored as one text: std::get throws bad_variant_access for a flag or a list.
// An option without a default must be checked for empty text first, since empty text is refused as
// not a whole number.
std::int64_t figure(const OptionValues& options, std::string_view name) {
    const OptionEntry& entry = option(name);
    // The bounds are stored unsigned, so they must fit in 63 bits here. The highest seed does not:
    // as a signed number it would become -1, which is why --seed goes through unsignedFigure.
    return parseFigure(entry.name, options.*std::get<std::string OptionValues::*>(entry.value),
                       static_cast<std::int64_t>(entry.range.lowest), static_cast<std::int64_t>(entry.range.highest));
}

std::uint64_t unsignedFigure(const OptionValues& options, std::string_view name) {
    const OptionEntry& entry = option(name);
    return parseUnsignedFigure(entry.name, options.*std::get<std::string OptionValues::*>(entry.value),
                               entry.range.lowest, entry.range.highest);
}

// Takes the list's text from the caller because such an option may be given several times and is
// stored as a vector; the entry supplies the name for messages and the bounds for each figure.
std::vector<std::int64_t> figures(const std::string& list, std::string_view name) {
    const OptionEntry& entry = option(name);
    return parseFigureList(entry.name, list, static_cast<std::int64_t>(entry.range.lowest),
                           static_cast<std::int64_t>(entry.range.highest));
}

}  // namespace study
