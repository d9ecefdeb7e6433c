#include "study/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <variant>
#include <vector>

#include "help/HelpFormat.h"
#include "study/cli/OptionTable.h"
#include "study/math/SizeGrid.h"
#include "study/run/Cores.h"
#include "study/run/ExitStatus.h"
#include "study/run/Version.h"
#include "study/sampling/Measurement.h"
#include "study/sampling/SamplingRules.h"

namespace study {

namespace {

// --sizes and the range --from .. --to, ascending without repeats; by
// default the range from defaultFrom to defaultTo.
std::vector<std::int64_t> readSizes(const OptionValues& options) {
    std::vector<std::int64_t> sizes;
    for (const std::string& list : options.sizes) {
        const auto listed = figures(list, "--sizes");
        sizes.insert(sizes.end(), listed.begin(), listed.end());
    }
    if (!options.from.empty()) {
        const auto from = figure(options, "--from");
        const auto to = figure(options, "--to");
        const auto perDecade = static_cast<int>(figure(options, "--per-decade"));
        if (from > to) {
            fail("--from " + options.from + " is above --to " + options.to);
        }
        const auto range = sizesPerDecade(from, to, perDecade);
        sizes.insert(sizes.end(), range.begin(), range.end());
    }
    if (sizes.empty()) {
        sizes = sizesPerDecade(defaultFrom, defaultTo, static_cast<int>(figure(options, "--per-decade")));
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// --show: at most 4 of the sizes, by default the smallest, the largest and
// two between.
std::vector<std::int64_t> readShown(const OptionValues& options, const std::vector<std::int64_t>& sizes) {
    std::vector<std::int64_t> shown;
    for (const std::string& list : options.show) {
        for (const std::int64_t n : figures(list, "--show")) {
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


Sampling readSampling(const OptionValues& options, const Host& host) {
    Sampling sampling;
    sampling.sizes = readSizes(options);
    sampling.treesPerSize = figure(options, "--trees");
    sampling.threadsPerProcess = options.threads.empty()
                                     ? coresAvailable(host)
                                     : static_cast<unsigned>(figure(options, "--threads"));
    // The key model and method, by the rules every asker shares.
    sampling.keys = readKeys(options.keys, commandLineSpelling);
    sampling.method = readMethod(options.method, commandLineSpelling);
    checkMethodTakesKeys(sampling.method, sampling.keys, commandLineSpelling);
    sampling.verifyEveryTree = options.verify;
    return sampling;
}

// The output files asked for, each of a kind it takes, no two the same file.
std::vector<OutputRequest> readOutputs(const OptionValues& options) {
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

Settings readSettings(const OptionValues& options, const Host& host) {
    Settings settings;
    settings.sampling = readSampling(options, host);
    if (!options.seed.empty()) {
        settings.seed = unsignedFigure(options, "--seed");
    }
    settings.noLaw = options.noLaw;
    settings.show = readShown(options, settings.sampling.sizes);
    settings.costMax = figure(options, "--cost-max");
    if (!options.predictSlowE.empty()) {
        settings.predictSlowE = figure(options, "--predict-slow-e");
    }
    settings.outputs = readOutputs(options);
    settings.cost = options.cost || std::any_of(settings.outputs.begin(), settings.outputs.end(),
                                                [](const OutputRequest& o) { return o.kind->needsCost; });
    settings.quiet = options.quiet;
    return settings;
}

// Accepts any text, and names the words an option takes in its type, as
// CLI::IsMember does, for the shell completions; readSettings checks the
// text, with messages that say more than a validator's.
CLI::Validator takesOneOf(const std::vector<std::string>& words) {
    std::string names;
    for (const std::string& word : words) {
        names += (names.empty() ? "{" : ",") + word;
    }
    return CLI::Validator([](const std::string&) { return std::string(); }, names + "}", "words");
}

// Adds one option as its entry says, storing into `options`.
void define(CLI::App& app, const OptionEntry& entry, OptionValues& options) {
    if (const auto* flag = std::get_if<bool OptionValues::*>(&entry.value)) {
        app.add_flag(entry.name, options.**flag, entry.help);
        return;
    }
    CLI::Option* defined = nullptr;
    if (const auto* list = std::get_if<std::vector<std::string> OptionValues::*>(&entry.value)) {
        defined = app.add_option(entry.name, options.**list, entry.help);
    } else {
        std::string& text = options.*std::get<std::string OptionValues::*>(entry.value);
        text = entry.defaultText;
        defined = app.add_option(entry.name, text, entry.help);
        if (!entry.defaultText.empty()) {
            defined->capture_default_str();
        }
    }
    defined->type_name(entry.takes);
    if (!entry.words.empty()) {
        defined->check(takesOneOf(entry.words));
    }
}

// Every option, in the help's order, then what each needs.
void defineAllOptions(CLI::App& app, OptionValues& options) {
    for (const OptionEntry& entry : samplingOptions()) {
        define(app, entry, options);
    }
    for (std::size_t i = 0; i < outputKinds().size(); ++i) {
        app.add_option(outputKinds()[i].option, options.files[i], outputKinds()[i].help)->type_name("FILE");
    }
    for (const OptionEntry& entry : runOptions()) {
        define(app, entry, options);
    }
    for (const OptionEntry* entry : everyOption()) {
        for (const std::string& needed : entry->needs) {
            app.get_option(entry->name)->needs(needed);
        }
    }
    // A repeated option takes its last value, as with most programs.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
}

// What --help ends with, within `width`: the statuses a run ends with, and
// two runs.
std::string helpFooter(std::size_t width) {
    return help::footer(
        {{0, "the run finished and every file asked for was written (also after --help, --version and "
             "--predict-slow-e)"},
         {statusNoPlot, "a plot could not be drawn (gnuplot missing, for one); the table, the CSV and the other "
                        "plots are still written"},
         {statusFailed, "a bad argument (no work done), or an output that could not be written; either way one "
                        "line on standard error"},
         {statusMismatch, "the passes or splitting and a tree built by insertion gave different heights"}},
        {{"A quick look, without the exact law:", "bst-heights --sizes 10,100,1000 --no-law"},
         {"Ten to ten million keys in random order, as CSV on standard output:",
          "bst-heights --from 10 --to 1e7 --per-decade 2 --keys permutation --csv -"}},
        width);
}

// Parses the arguments into `options`; false when --help or --version was
// asked for (the answer is then written to standard output).
bool parseArguments(CLI::App& app, OptionValues& options, int argc, char** argv) {
    defineOptions(app, options);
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
    for (const OptionEntry* entry : everyOption()) {
        if (entry->turnsOn != nullptr && app.get_option(entry->name)->count() > 0) {
            options.*entry->turnsOn = true;
        }
    }
    return true;
}

}  // namespace

void defineOptions(CLI::App& app, OptionValues& options) {
    const std::size_t width = help::terminalWidth();
    app.description(
        "Heights of random binary search trees across sizes, beside the exact law of the height and a "
        "chi-square test against it. Each tree is built from n random dates (drawn as the programs draw them, "
        "duplicates dropped) or, with --keys permutation, from n distinct keys in random order; heights count "
        "nodes. Without --sizes or --from: --from " +
        std::to_string(defaultFrom) + " --to " + std::to_string(defaultTo) +
        ". Figures may be written 1000000 or 1e6.");
    app.formatter(std::make_shared<help::HelpFormat>(width));
    app.set_help_flag("-h,--help", "Print this help, then stop");
    defineAllOptions(app, options);
    app.set_version_flag("-V,--version", std::string("bst-heights ") + toolVersion(), "Print the version, then stop");
    app.footer(helpFooter(width));
}

std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host) {
    OptionValues options;
    CLI::App app{"", "bst-heights"};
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

}  // namespace study
