#include "check/cli/Options.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

// The table installed beside the tool: share/bst-check/ next to its bin/
// (in the build tree, the same two steps from the tool's folder).
std::string installedTable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "share" / "bst-check" / "sessions.txt").string();
}

// Splits at blanks; single or double quotes keep blanks inside a word.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : text) {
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

unsigned defaultJobs() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
}

}  // namespace

Command commandFor(const std::string& launcher, const std::string& path, bool crlf) {
    Command command{wordsOf(launcher), crlf};
    bool placed = false;
    for (std::string& word : command.words) {
        for (std::size_t at; (at = word.find("{}")) != std::string::npos; placed = true) {
            word.replace(at, 2, path);
        }
    }
    if (!placed) {
        command.words.push_back(path);
    }
    return command;
}

std::optional<Settings> readCommandLine(int argc, char** argv) {
    CLI::App app{"bst-check: checks another implementation of the fast and the slow program against their "
                 "behaviour, byte for byte where it is fixed and by the exact law where it is random."};
    std::string fast, slow, launcher;
    std::vector<std::string> only;
    bool crlf = false;
    Settings s;
    s.jobs = defaultJobs();
    s.table = installedTable();
    app.add_option("--fast", fast, "The program to check as the fast one")->check(CLI::ExistingFile);
    app.add_option("--slow", slow, "The program to check as the slow one")->check(CLI::ExistingFile);
    app.add_option("--run", launcher, "Start each program through this command, {} standing for its path "
                                      "(\"wine {}\", \"node {}\")");
    app.add_flag("--crlf", crlf, "The programs end their lines with CR LF (Windows programs): read those as LF");
    app.add_option("--only", only, "Check only this group: fixed, random, cost or robust (may be repeated)")
        ->check(CLI::IsMember({"fixed", "random", "cost", "robust"}));
    app.add_flag("--list", s.list, "List the behaviours that would be checked, and check none");
    app.add_option("--junit", s.junit, "Also write the results to this file as JUnit XML");
    app.add_option("--table", s.table, "The session table (default: the one installed with bst-check)")
        ->capture_default_str();
    app.add_option("--slowdown", s.budget.slowdown, "The programs run this many times slower than natively "
                                                    "(an emulator, a sanitizer): every deadline is that many "
                                                    "times longer")
        ->check(CLI::Range(1.0, 1000.0))->capture_default_str();
    app.add_option("--chain", s.budget.chain, "Dates in the robustness chain")
        ->check(CLI::Range(10, 10'000'000))->capture_default_str();
    app.add_option("--jobs", s.jobs, "Programs run at once (timed checks always run alone)")
        ->check(CLI::Range(1U, 256U))->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw BadArgument(error.what());
    }
    for (const auto& [role, path] : {std::pair{Role::Fast, fast}, std::pair{Role::Slow, slow}}) {
        if (!path.empty()) {
            s.programs.push_back({role, commandFor(launcher, std::filesystem::absolute(path).string(), crlf)});
        } else if (s.list) {
            s.programs.push_back({role, {}});
        }
    }
    if (s.programs.empty()) {
        throw BadArgument("no program to check: give --fast PATH, --slow PATH or both");
    }
    for (const Group g : allGroups) {
        if (only.empty() || std::find(only.begin(), only.end(), nameOf(g)) != only.end()) {
            s.groups.push_back(g);
        }
    }
    return s;
}
