/*
 * Turns the command line into the settings of a run. readCommandLine fills in the defaults, lets
 * defineOptions bind the options to the same values, and parses; what was typed then overwrites
 * the defaults. Only after that are the paths and the launcher made into commands, and the group
 * names into groups. No settings come back when help or the version was printed, and a command
 * line that can't be used ends in BadArgument.
 */
#include "check/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "help/HelpFormat.h"
#include "check/cli/Version.h"

namespace check {
namespace {

// The table installed beside the tool: share/bst-check/ next to its bin/
// (in the build tree, the same two steps from the tool's folder).
std::string installedTable() {
    // If the link can't be read, self is empty and the result is the relative path
    // share/bst-check/sessions.txt. Otherwise /opt/bin/bst-check leads to
    // /opt/share/bst-check/sessions.txt.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "share" / "bst-check" / "sessions.txt").string();
}

// Splits at blanks; single or double quotes keep blanks inside a word.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that '' gives an empty word while a run of blanks gives
    // none.
    bool inWord = false;
    char quote = 0;
    for (const char c : text) {
        // Only the quote that opened closes; the other kind is an ordinary byte inside it. A quote
        // doesn't end a word either: 'a b'c is the one word "a bc".
        if (quote != 0 && c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
            inWord = true;
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        throw BadArgument("--run: a quote is not closed");
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// The groups' names, in their order.
std::vector<std::string> groupNames() {
    std::vector<std::string> names;
    for (const Group g : allGroups) {
        names.emplace_back(nameOf(g));
    }
    return names;
}

// "a, b or c"
std::string spelledOut(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

unsigned defaultJobs() {
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    return std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
}

}  // namespace

// The launcher is split before the path is put in, so a path with blanks stays within one word:
// "wine {}" with "/my dir/fast.exe" gives two words. An empty launcher gives the path alone.
Command commandFor(const std::string& launcher, const std::string& path, bool crlf) {
    Command command{wordsOf(launcher), crlf};
    bool placed = false;
    for (std::string& word : command.words) {
        for (std::size_t at; (at = word.find("{}")) != std::string::npos; placed = true) {
            word.replace(at, 2, path);
        }
    }
    // A launcher without {} takes the path as its last word.
    if (!placed) {
        command.words.push_back(path);
    }
    return command;
}

namespace {

// What --help ends with: the statuses a run ends with, and two runs.
std::string helpFooter(std::size_t width) {
    return help::footer(
        {{statusHolds, "every behaviour checked holds (also after --help, --version and --list)"},
         {statusFails, "a behaviour fails"},
         {statusBadArgument, "a bad argument (an unknown option or group, a program that cannot be started, a "
                             "session table that cannot be read), or an output that could not be written "
                             "(standard output, the JUnit file)"}},
        {{"Both programs, judged on what every implementation must do:",
          "bst-check --fast ./fast --slow ./slow --junit results.xml"},
         {"A port of ours under Wine, every byte as ours write it:",
          "bst-check --fast fast.exe --run 'wine {}' --crlf --exact"}},
        width);
}

}  // namespace

// The options hold references into `v`, which must therefore live until parsing is over. An option
// that isn't given leaves its value alone, so defaults have to be in `v` beforehand.
void defineOptions(CLI::App& app, OptionValues& v) {
    Settings& s = v.settings;
    app.description("bst-check: checks another implementation of the fast and the slow program: what "
                    "every implementation must do, byte for byte where it is fixed and by the exact law "
                    "where it is random; what is left open, by behaviour.");
    app.add_option("--fast", v.fast, "The program to check as the fast one")
        ->check(CLI::ExistingFile)->option_text("PATH");
    app.add_option("--slow", v.slow, "The program to check as the slow one")
        ->check(CLI::ExistingFile)->option_text("PATH");
    app.add_option("--run", v.launcher, "Start each program through this command, {} standing for its path "
                                        "(\"wine {}\", \"node {}\")")->option_text("PREFIX");
    app.add_flag("--crlf", v.crlf, "The programs end their lines with CR LF (Windows programs): read those as LF");
    app.add_flag("--exact", s.budget.exact, "Judge every byte as our programs write it, what is left open included "
                                     "(for ports of our programs)");
    // The names come from the same list for the help and for the validation, so a new group in
    // allGroups appears in both.
    app.add_option("--only", v.only, "Check only this group: " + spelledOut(groupNames()) + " (may be repeated)")
        ->check(CLI::IsMember(groupNames()))->option_text("GROUP");
    app.add_flag("--list", s.list, "List the behaviours that would be checked, and check none");
    app.add_option("--junit", s.junit, "Also write the results to this file as JUnit XML")->option_text("FILE");
    app.add_option("--table", s.table, "The session table (default: the one installed with bst-check, "
                                       "share/bst-check/sessions.txt)")->option_text("FILE");
    // The lower bound of 1 means that this factor can lengthen a deadline but not shorten it.
    app.add_option("--slowdown", s.budget.slowdown, "The programs run this many times slower than natively "
                                                    "(an emulator, a sanitizer): every deadline is that many "
                                                    "times longer (default 1)")
        ->check(CLI::Range(1.0, 1000.0))->option_text("F");
    app.add_option("--chain", s.budget.chain, "Dates in the robustness chain (default 100000)")
        ->check(CLI::Range(10, 10'000'000))->option_text("N");
    app.add_option("--jobs", s.jobs, "Programs run at once (default: one a core, at most 8); timed checks "
                                     "always run alone")
        ->check(CLI::Range(1U, 256U))->option_text("N");
    app.set_version_flag("-V,--version", std::string("bst-check ") + version(), "Print the version, then stop");
    app.footer(helpFooter(help::terminalWidth()));
}

std::optional<Settings> readCommandLine(int argc, char** argv) {
    CLI::App app{"", "bst-check"};
    OptionValues v;
    v.settings.jobs = defaultJobs();
    v.settings.table = installedTable();
    defineOptions(app, v);
    app.formatter(std::make_shared<help::HelpFormat>(help::terminalWidth()));
    try {
        // CLI11 reports --help and --version by throwing, too. Both types derive from ParseError,
        // so their handlers must stand before the general one, or asking for help would end as a
        // bad argument.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        // Keeps the message on one line, with the hint after it.
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw BadArgument(message + " (see --help)");
    }
    Settings& s = v.settings;
    // Fast comes before slow, whatever the order on the command line. The path is made absolute so
    // that it doesn't depend on the folder the launcher works in, nor on a search for a bare name.
    for (const auto& [role, path] : {std::pair{Role::Fast, v.fast}, std::pair{Role::Slow, v.slow}}) {
        if (!path.empty()) {
            s.programs.push_back({role, commandFor(v.launcher, std::filesystem::absolute(path).string(), v.crlf)});
        } else if (s.list) {
            // Listing starts nothing, so a role without a path is entered with an empty command
            // and its behaviours can still be listed.
            s.programs.push_back({role, {}});
        }
    }
    // Not reached with --list, which enters both roles above.
    if (s.programs.empty()) {
        throw BadArgument("no program to check: give --fast PATH, --slow PATH or both");
    }
    // Going through allGroups keeps its order, however --only was typed, and a name given twice
    // adds its group once. Without --only every group is taken.
    for (const Group g : allGroups) {
        if (v.only.empty() || std::find(v.only.begin(), v.only.end(), nameOf(g)) != v.only.end()) {
            s.groups.push_back(g);
        }
    }
    return s;
}

}  // namespace check
