#include "check/cli/OptionTable.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "check/checks/Failure.h"

namespace check {
namespace {

// How an option's text becomes its target, with what bst-check keeps of
// CLI11's own ways, as its users and scripts have met them: CLI11 checks a
// range or the words taken as it reads the command line, and refuses in its
// words; a refusal names the text by CLI11's type ("--chain: 1 required
// INT:INT in [10 - 10000000] missing"); and an option given twice is
// refused. `show` writes the default into the help, at {default}.
template <class T>
struct Reading {
    help::Conversion<T> conversion;
    std::optional<CLI::Validator> check = {};
    std::string type = "TEXT";
    std::function<std::string(const T&)> show = {};
};

// The text as given.
Reading<std::string> text(std::optional<CLI::Validator> check = {}) {
    return {{[](const std::string& given) { return given; }}, std::move(check)};
}

// A figure as CLI11 reads a T, within `range` (CLI11's, whose words refuse it).
template <class T>
Reading<T> figure(const std::string& name, CLI::Validator range) {
    return {{[name](const std::string& given) {
                T value{};
                if (!CLI::detail::lexical_conversion<T, T>(std::vector<std::string>{given}, value)) {
                    fail("Could not convert: " + name + " = " + given + " (see --help)");
                }
                // CLI11's range lets NaN through, and a NaN deadline never ends.
                if constexpr (std::is_floating_point_v<T>) {
                    if (std::isnan(value)) {
                        fail(name + ": " + given + " is not a number (see --help)");
                    }
                }
                return value;
            }},
            std::move(range),
            CLI::detail::type_name<T>(),
            [](const T& value) {
                std::ostringstream out;
                out << value;
                return out.str();
            }};
}

// "2G", "64M", "512k", bytes, or "none" for 0: as --max-memory takes it.
std::string sizeText(std::uint64_t bytes) {
    if (bytes == 0) {
        return "none";
    }
    for (const auto& [shift, unit] : {std::pair{30, "G"}, std::pair{20, "M"}, std::pair{10, "k"}}) {
        if (bytes % (std::uint64_t{1} << shift) == 0) {
            return std::to_string(bytes >> shift) + unit;
        }
    }
    return std::to_string(bytes);
}

// A size of the option `name`: 512M, 2G or none.
Reading<std::uint64_t> size(const std::string& name) {
    return {{[name](const std::string& given) {
                const std::optional<std::uint64_t> bytes = parseSize(given);
                if (!bytes) {
                    fail(name + ": " + given + " is not a size (such as 512M, 2G or none) (see --help)");
                }
                return *bytes;
            }},
            {},
            "TEXT",
            sizeText};
}

// "a, b or c"
std::string spelledOut(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

std::vector<std::string> groupNames() {
    std::vector<std::string> names;
    for (const Group g : allGroups) {
        names.emplace_back(nameOf(g));
    }
    return names;
}

Group groupNamed(const std::string& name) {
    for (const Group g : allGroups) {
        if (nameOf(g) == name) {
            return g;
        }
    }
    fail("--only: " + name + " is not a group");  // CLI11 has refused it already
}

// `option`, made as bst-check's options are (Reading).
CLI::Option* keptAsCli11(CLI::Option* option, const std::string& takes, const std::optional<CLI::Validator>& check,
                         const std::string& type) {
    option->type_name(type)->option_text(takes);
    if (check) {
        option->check(*check);
    }
    return option;
}

// Where a help says what the default is: the target's value, as shown.
constexpr std::string_view defaultMark = "{default}";

template <class T>
CLI::Option* value(help::OptionTable& table, const std::string& name, std::string help, const std::string& takes,
                   T& target, const Reading<T>& reading) {
    if (const std::size_t at = help.find(defaultMark); at != std::string::npos && reading.show) {
        help.replace(at, defaultMark.size(), reading.show(target));
    }
    CLI::Option* option = table.value(name, help, takes, target, reading.conversion);
    return keptAsCli11(option, takes, reading.check, reading.type)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

template <class T>
CLI::Option* list(help::OptionTable& table, const std::string& name, const std::string& help, const std::string& takes,
                  std::vector<T>& target, const std::function<T(const std::string&)>& read,
                  const std::optional<CLI::Validator>& check = {}) {
    CLI::Option* option = table.list<T>(name, help, takes, target, [read](const std::string& given) {
        return std::vector<T>{read(given)};
    });
    return keptAsCli11(option, takes, check, "TEXT");
}

// Which programs, how they are started and what is checked.
void addProgramOptions(help::OptionTable& table, Given& given) {
    Settings& s = given.settings;
    const std::string fast(nameOf(Role::Fast)), slow(nameOf(Role::Slow));
    value(table, "--fast", "The program to check as the fast one (a name without a slash is looked up on PATH; with "
                           "--class, its name in each submission: default " + fast + ")",
          "PATH", given.fast, text());
    value(table, "--slow", "The program to check as the slow one (with --class: default " + slow + ")", "PATH",
          given.slow, text());
    value(table, "--class", "Judge every subfolder of DIR as a submission, side by side; needs --out", "DIR",
          given.classFolder, text(CLI::ExistingDirectory));
    value(table, "--out", "With --class: write summary.csv, index.html and NAME.txt and NAME.xml for each "
                          "submission here", "REPORTS", s.out, text());
    value(table, "--run", "Start each program through this command, {} standing for its path (\"wine {}\", "
                          "\"node {}\")", "PREFIX", given.launcher, text());
    table.flag("--crlf", "The programs end their lines with CR LF (Windows programs): read those as LF", given.crlf);
    table.flag("--exact", "Judge every byte as our programs write it, what is left open included (for ports of our "
                          "programs)", s.budget.exact);
    list<Group>(table, "--only", "Check only this group: " + spelledOut(groupNames()) + " (may be repeated)", "GROUP",
                given.only, groupNamed, CLI::IsMember(groupNames()));
    table.flag("--list", "List the behaviours that would be checked, and check none", s.list);
    value(table, "--junit", "Also write the results to this file as JUnit XML", "FILE", s.junit, text());
    value(table, "--table", "The session table (default: the one installed with bst-check, " +
                                std::string(installedTableFile) + ")", "FILE", s.table, text());
}

// How long, how large and how many, and what the programs are given.
void addBudgetOptions(help::OptionTable& table, Given& given) {
    Budget& budget = given.settings.budget;
    Limits& limits = budget.limits;
    value(table, "--slowdown", "The programs run this many times slower than natively (an emulator, a sanitizer): "
                               "every deadline is that many times longer; below 1, shorter (default {default})",
          "F", budget.slowdown, figure<double>("--slowdown", CLI::Range(0.05, 1000.0)));
    value(table, "--chain", "Dates in the robustness chain (default {default})", "N", budget.chain,
          figure<int>("--chain", CLI::Range(10, 10'000'000)));
    value(table, "--jobs", "Programs run at once (default: one a core, at most " + std::to_string(mostDefaultJobs) +
                               "); timed checks always run alone", "N", given.settings.jobs,
          figure<unsigned>("--jobs", CLI::Range(1U, 256U)));
    value(table, "--max-memory", "Writable memory a program may take, as 512M or 2G, or none (default {default})",
          "SIZE", limits.memory, size("--max-memory"));
    value(table, "--max-cpu", "CPU seconds a run may take, 0 for none (default {default})", "S", limits.cpuSeconds,
          figure<std::uint64_t>("--max-cpu", CLI::Range(0, 1'000'000)));
    value(table, "--max-file", "The largest file a program may write, or none (default {default})", "SIZE",
          limits.fileSize, size("--max-file"));
    value(table, "--max-processes", "Processes and threads a program may start, 0 for none (default {default}; the "
                                    "kernel counts all its user's, so a program's share is this many for it and for "
                                    "each run beside it; not enforced for root)",
          "N", limits.processes, figure<std::uint64_t>("--max-processes", CLI::Range(0, 100'000)));
    table.flag("--isolate", "Run each program in bubblewrap: no network, the file system read-only but its folder "
                            "(without bubblewrap, said, and run as above)", given.isolate);
    list<std::string>(table, "--env", "Also give the programs this variable (NAME=VALUE, or NAME for its value here; "
                                      "may be repeated)", "VAR", given.environment,
                      [](const std::string& word) { return word; });
}

}  // namespace

void addOptions(help::OptionTable& table, Given& given) {
    addProgramOptions(table, given);
    addBudgetOptions(table, given);
}

}  // namespace check
