/*
 * Builds the option table by pairing each option with a target in `given` and a conversion from
 * its text. Small factories make the conversions for figures, lists and named choices, so that
 * range checks and messages come from the strict parsers of Figures. Output options are generated
 * from the outputs table and append requests instead of filling a field. Several conversions keep
 * references into `given`, which must therefore stay in place until the options have been
 * converted.
 */
#include "study/cli/OptionTable.h"

#include "study/cli/Figures.h"
#include "study/math/CostLaw.h"
#include "study/math/Failure.h"
#include "study/sampling/ModelNames.h"
#include "study/sampling/SamplingRules.h"

namespace study {

namespace {

// A figure of the option `name` from `lowest` to `highest`, shown as its value.
template <class Number>
help::Conversion<Number> figure(const std::string& name, std::int64_t lowest = 1, std::int64_t highest = largestSize) {
    // The name and bounds are captured by value because the conversion outlives this call. The
    // cast relies on the caller giving a `highest` that fits Number, as 1000 does for the int of
    // --per-decade.
    return {[=](const std::string& text) { return static_cast<Number>(parseFigure(name, text, lowest, highest)); },
            [](const Number& value) { return std::to_string(value); }};
}

// Any figure from 0 to 2^64 - 1.
help::Conversion<std::uint64_t> seedFigure() {
    // Seeds use the whole unsigned range, whose upper half parseFigure, being signed, could not
    // return.
    return {[](const std::string& text) {
        return parseUnsignedFigure("--seed", text, 0, std::numeric_limits<std::uint64_t>::max());
    }};
}

// A bound of the range of sizes, kept as written too.
help::Conversion<WrittenFigure> writtenFigure(const std::string& name) {
    // The text is kept so that a message can quote the bound as typed, 1e7 rather than 10000000.
    return {[=](const std::string& text) { return WrittenFigure{parseFigure(name, text, 1, largestSize), text}; }};
}

// The figures of one list of `name`, each 1 or more.
std::function<std::vector<std::int64_t>(const std::string&)> figureList(const std::string& name) {
    return [=](const std::string& text) { return parseFigureList(name, text, 1, largestSize); };
}

// A key model or method by its name, shown as its name.
template <class Named>
help::Conversion<Named> named(Named (*read)(const std::string&, const Spelling&), std::vector<Named> each) {
    // The words come from nameOf, as the shown value does, so the two cannot differ in spelling.
    std::vector<std::string> words;
    for (const Named value : each) {
        words.emplace_back(nameOf(value));
    }
    return {[read](const std::string& text) { return read(text, commandLineSpelling); },
            [](const Named& value) { return std::string(nameOf(value)); }, words};
}

// `conversion`, also setting `flag` when the option is given.
template <class T>
help::Conversion<T> turningOn(bool& flag, help::Conversion<T> conversion) {
    // The capture copies the old read before the assignment replaces it; the new one sets the flag
    // and then calls that copy. `flag` is held by reference and must outlive the conversion. How
    // the value is shown and the words it takes stay as they were.
    conversion.read = [&flag, read = conversion.read](const std::string& text) {
        flag = true;
        return read(text);
    };
    return conversion;
}

// The output files' options, from the outputs table: each asked for is
// one request, named by a file and of a format that the file takes.
void addOutputs(help::OptionTable& table, std::vector<OutputRequest>& outputs) {
    for (const OutputKind& kind : outputKinds()) {
        // `kind` may be captured by reference because the span refers to a table of static
        // duration, not to a temporary. The request keeps a pointer to the same entry.
        table.text(kind.option, kind.help, "FILE", {}, "", [&kind, &outputs](const std::string& file) {
            if (file.empty()) {
                fail(std::string(kind.option) + ": needs a file name");
            }
            // `--csv --quiet` would otherwise write a file named --quiet.
            if (file.starts_with("-") && !(file == "-" && kind.toStandardOutput)) {
                fail("'" + file + "' is not taken as a file name; write ./" + file + " for that");
            }
            // plotFormat is asked only for drawn kinds, since it fails for any extension but .svg
            // and .png; a CSV may have any name, and its Svg here is just a filler that its writer
            // ignores.
            outputs.push_back({&kind, file, kind.drawn ? plotFormat(kind, file) : PlotFormat::Svg});
        });
    }
}

// What is sampled.
void addSamplingOptions(help::OptionTable& table, Given& given) {
    // Values that are final as given go straight into the settings. The sizes, the range and the
    // thread count go into fields of `given`, because they still have to be merged or given a
    // default that depends on the host.
    Sampling& sampling = given.settings.sampling;
    table.list<std::int64_t>("--sizes", "Sizes n, separated by commas, e.g. 10,100,1000", "N,...", given.sizes,
                             figureList("--sizes"));
    CLI::Option* from = table.value("--from", "Smallest size of a log-spaced range (with --to)", "N", given.from,
                                    writtenFigure("--from"));
    CLI::Option* to = table.value("--to", "Largest size of the range (included when on its grid)", "N", given.to,
                                  writtenFigure("--to"));
    CLI::Option* perDecade = table.value("--per-decade", "Sizes per factor of ten in the range", "K",
                                         given.perDecade, figure<int>("--per-decade", 1, 1000));
    // Each bound requires the other, and --per-decade requires --from and through it --to. So
    // whenever `given.from` holds a value, `given.to` was given too, which lets `to` do without an
    // optional.
    from->needs(to);
    to->needs(from);
    perDecade->needs(from);
    table.value("--trees", "Trees per size", "T", sampling.treesPerSize,
                figure<std::int64_t>("--trees", 1, mostTreesPerSize));
    table.value("--seed", "Seed of the run (default: from the clock; always printed)", "S", given.settings.seed,
                seedFigure());
    // The target is an optional, so that a count left out can be told from one given and replaced
    // by the cores available.
    table.value("--threads", "Worker threads, per rank of an MPI job (default: the cores it may use)", "N",
                given.threads, figure<unsigned>("--threads", 1, mostThreads));
    table.value("--keys", "dates (as the programs draw them) or permutation (n distinct keys)", "MODEL", sampling.keys,
                named(readKeys, {Keys::Dates, Keys::Permutation}));
    table.value("--method",
                "passes (read off the keys' ranks and times) or split (recursive splitting, no keys drawn: any n "
                "up to 10^12 and beyond; needs --keys permutation)",
                "WAY", sampling.method, named(readMethod, {Method::Passes, Method::Split}));
}

// What the run does besides.
void addRunOptions(help::OptionTable& table, Given& given) {
    Settings& settings = given.settings;
    table.list<std::int64_t>("--show",
                             "Sizes for --distribution, at most 4 (default: the smallest, the largest and two between)",
                             "N,...", given.shown, figureList("--show"));
    table.flag("--no-law", "Skip the exact law: a quicker run without its columns", settings.noLaw);
    table.flag("--quiet", "No progress bar", settings.quiet);
    table.flag("--verify",
               "Build every tree by insertion too and compare its height (by default each size's first)",
               settings.sampling.verifyEveryTree);
    table.flag("--cost",
               "Also count the evaluations of the slow height (recomputingHeight) on each tree, beside its exact "
               "expected cost, for the sizes up to --cost-max",
               settings.cost);
    // Giving a limit switches the measurement on by itself: --cost-max 5000 sets both costMax and
    // cost, and --cost need not be added.
    table.value("--cost-max", "Largest size whose cost is measured (implies --cost; refused when it cannot finish)",
                "N", settings.costMax, turningOn(settings.cost, figure<std::int64_t>("--cost-max")));
    // The upper bound is costLawLimit instead of largestSize, so a larger N is refused while the
    // arguments are read.
    table.value("--predict-slow-e",
                "Only print the expected work and time of the slow program's E with n = N, then stop", "N",
                settings.predictSlowE, figure<std::int64_t>("--predict-slow-e", 1, costLawLimit));
}

}  // namespace

// The order of these calls is the order of the groups in the table: sampling, output files, then
// the rest.
void addOptions(help::OptionTable& table, Given& given) {
    addSamplingOptions(table, given);
    addOutputs(table, given.settings.outputs);
    addRunOptions(table, given);
}

}  // namespace study
