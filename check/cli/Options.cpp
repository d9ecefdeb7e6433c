#include "check/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "help/HelpFormat.h"
#include "check/cli/Version.h"
#include "sessions/run/Isolation.h"

namespace check {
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
    return std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
}

}  // namespace

Launch launchFor(const std::string& launcher, const std::string& path, bool crlf) {
    Launch launch;
    launch.words = wordsOf(launcher);
    launch.crlf = crlf;
    bool placed = false;
    for (std::string& word : launch.words) {
        for (std::size_t at; (at = word.find("{}")) != std::string::npos; placed = true) {
            word.replace(at, 2, path);
        }
    }
    if (!placed) {
        launch.words.push_back(path);
    }
    return launch;
}

namespace {

// What --help ends with: the statuses a run ends with, and two runs.
std::string helpFooter(std::size_t width) {
    return help::footer(
        {{statusHolds, "every behaviour checked holds (also after --help, --version and --list); with --class, "
                       "every submission was judged"},
         {statusFails, "a behaviour fails; with --class, a submission could not be judged (a program missing or "
                       "not starting)"},
         {statusBadArgument, "a bad argument (an unknown option or group, a program that cannot be started, a "
                             "session table that cannot be read), or an output that could not be written "
                             "(standard output, the JUnit file)"},
         {statusUnresolved, "nothing fails, but bst-check's own code failed to judge a behaviour (unresolved, "
                            "said on standard error)"}},
        {{"Both programs, judged on what every implementation must do:",
          "bst-check --fast ./fast --slow ./slow --junit results.xml"},
         {"A class: each folder of submissions/ holding fast and slow, the reports in reports/:",
          "bst-check --class submissions --out reports"},
         {"A port of ours under Wine, every byte as ours write it:",
          "bst-check --fast fast.exe --run 'wine {}' --crlf --exact"}},
        width);
}

}  // namespace

void defineOptions(CLI::App& app, OptionValues& v) {
    Settings& s = v.settings;
    Limits& limits = s.budget.limits;
    app.description("bst-check: checks another implementation of the fast and the slow program: what "
                    "every implementation must do, byte for byte where it is fixed and by the exact law "
                    "where it is random; what is left open, by behaviour. Each program runs in a session "
                    "of its own without a terminal, in a fresh folder (its HOME and TMPDIR) with PATH, "
                    "LANG=C and --env only, under the limits below and without core files; everything it "
                    "starts is ended with its run.");
    app.add_option("--fast", v.fast, "The program to check as the fast one (a name without a slash is looked "
                                     "up on PATH; with --class, its name in each submission: default fast)")
        ->option_text("PATH");
    app.add_option("--slow", v.slow, "The program to check as the slow one (with --class: default slow)")
        ->option_text("PATH");
    app.add_option("--class", v.classFolder, "Judge every subfolder of DIR as a submission, side by side; "
                                             "needs --out")
        ->check(CLI::ExistingDirectory)->option_text("DIR");
    app.add_option("--out", s.out, "With --class: write summary.csv, index.html and NAME.txt and NAME.xml for "
                                   "each submission here")->option_text("REPORTS");
    app.add_option("--run", v.launcher, "Start each program through this command, {} standing for its path "
                                        "(\"wine {}\", \"node {}\")")->option_text("PREFIX");
    app.add_flag("--crlf", v.crlf, "The programs end their lines with CR LF (Windows programs): read those as LF");
    app.add_flag("--exact", s.budget.exact, "Judge every byte as our programs write it, what is left open included "
                                     "(for ports of our programs)");
    app.add_option("--only", v.only, "Check only this group: " + spelledOut(groupNames()) + " (may be repeated)")
        ->check(CLI::IsMember(groupNames()))->option_text("GROUP");
    app.add_flag("--list", s.list, "List the behaviours that would be checked, and check none");
    app.add_option("--junit", s.junit, "Also write the results to this file as JUnit XML")->option_text("FILE");
    app.add_option("--table", s.table, "The session table (default: the one installed with bst-check, "
                                       "share/bst-check/sessions.txt)")->option_text("FILE");
    app.add_option("--slowdown", s.budget.slowdown, "The programs run this many times slower than natively "
                                                    "(an emulator, a sanitizer): every deadline is that many "
                                                    "times longer; below 1, shorter (default 1)")
        ->check(CLI::Range(0.05, 1000.0))->option_text("F");
    app.add_option("--chain", s.budget.chain, "Dates in the robustness chain (default 100000)")
        ->check(CLI::Range(10, 10'000'000))->option_text("N");
    app.add_option("--jobs", s.jobs, "Programs run at once (default: one a core, at most 8); timed checks "
                                     "always run alone")
        ->check(CLI::Range(1U, 256U))->option_text("N");
    app.add_option("--max-memory", v.memory, "Writable memory a program may take, as 512M or 2G, or none "
                                             "(default 2G)")->option_text("SIZE");
    app.add_option("--max-cpu", limits.cpuSeconds, "CPU seconds a run may take, 0 for none (default 300)")
        ->check(CLI::Range(0, 1'000'000))->option_text("S");
    app.add_option("--max-file", v.fileSize, "The largest file a program may write, or none (default 64M)")
        ->option_text("SIZE");
    app.add_option("--max-processes", limits.processes, "Processes and threads a program may start, 0 for none "
                                                        "(default 64; the kernel counts all its user's, so a "
                                                        "program's share is this many for it and for each "
                                                        "run beside it; not enforced for root)")
        ->check(CLI::Range(0, 100'000))->option_text("N");
    app.add_flag("--isolate", v.isolate, "Run each program in bubblewrap: no network, the file system "
                                        "read-only but its folder (without bubblewrap, said, and run as "
                                        "above)");
    app.add_option("--env", v.environment, "Also give the programs this variable (NAME=VALUE, or NAME for "
                                           "its value here; may be repeated)")->option_text("VAR");
    app.set_version_flag("-V,--version", std::string("bst-check ") + version(), "Print the version, then stop");
    app.footer(helpFooter(help::terminalWidth()));
}

namespace {

std::uint64_t sizeOption(const std::string& option, const std::string& text) {
    const std::optional<std::uint64_t> size = parseSize(text);
    if (!size) {
        throw BadArgument(option + ": " + text + " is not a size (such as 512M, 2G or none) (see --help)");
    }
    return *size;
}

// NAME=VALUE as given, or NAME with its value here.
std::string environmentEntry(const std::string& word) {
    if (const std::size_t at = word.find('='); at != std::string::npos) {
        if (at == 0) {
            throw BadArgument("--env " + word + ": no name before =");
        }
        return word;
    }
    const char* value = std::getenv(word.c_str());
    if (value == nullptr) {
        throw BadArgument("--env " + word + ": " + word + " is not set here");
    }
    return word + "=" + value;
}

// The programs of one submission: `names` inside `folder` with --class,
// else as named on the command line.
Submission submissionOf(const std::string& name, const std::string& folder, const OptionValues& v,
                        const std::function<Launch(const std::string&)>& command) {
    Submission s{name, {}, {}};
    const std::pair<Role, std::string> wanted[] = {
        {Role::Fast, folder.empty() || !v.fast.empty() ? v.fast : "fast"},
        {Role::Slow, folder.empty() || !v.slow.empty() ? v.slow : "slow"}};
    for (const auto& [role, program] : wanted) {
        if (program.empty() && !folder.empty()) {
            continue;
        }
        if (program.empty()) {
            if (v.settings.list) {
                s.programs.push_back({role, {}});
            }
            continue;
        }
        const std::string inFolder = folder.empty() ? program : folder + "/" + program;
        const std::optional<std::string> path = folder.empty() ? programPath(program) : sessions::executablePath(inFolder);
        if (path) {
            s.programs.push_back({role, command(std::filesystem::absolute(*path).string())});
        } else if (!folder.empty()) {
            s.missing.push_back("no program " + program + " (as the " + std::string(nameOf(role)) + " one)");
        } else {
            throw BadArgument(program + (program.find('/') == std::string::npos ? ": not found on PATH"
                                                                                 : ": no such program, or not executable"));
        }
    }
    return s;
}

std::vector<Submission> classOf(const std::string& folder, const OptionValues& v,
                                const std::function<Launch(const std::string&)>& command) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        throw BadArgument("--class " + folder + ": no submission (a folder in it) to judge");
    }
    std::vector<Submission> submissions;
    for (const std::string& name : names) {
        submissions.push_back(submissionOf(name, folder + "/" + name, v, command));
    }
    return submissions;
}

}  // namespace

std::optional<std::string> programPath(const std::string& name) {
    return sessions::executablePath(name);
}

std::optional<Settings> readCommandLine(int argc, char** argv) {
    CLI::App app{"", "bst-check"};
    OptionValues v;
    v.settings.jobs = defaultJobs();
    v.settings.table = installedTable();
    defineOptions(app, v);
    app.formatter(std::make_shared<help::HelpFormat>(help::terminalWidth()));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw BadArgument(message + " (see --help)");
    }
    Settings& s = v.settings;
    s.budget.limits.memory = sizeOption("--max-memory", v.memory);
    s.budget.limits.fileSize = sizeOption("--max-file", v.fileSize);
    s.budget.limits.runsAtOnce = s.jobs;
    if (v.classFolder.empty() != s.out.empty()) {
        throw BadArgument(v.classFolder.empty() ? "--out needs --class (see --help)"
                                                : "--class needs --out, the folder for its reports (see --help)");
    }
    if (!v.classFolder.empty() && !s.junit.empty()) {
        throw BadArgument("--junit is not for --class: each submission's JUnit file is in --out (see --help)");
    }
    std::vector<std::string> environment;
    for (const std::string& word : v.environment) {
        environment.push_back(environmentEntry(word));
    }
    std::string bubblewrap;
    if (v.isolate && !s.list) {
        std::string why;
        bubblewrap = sessions::usableBubblewrap(why).value_or("");
        s.isolation = why;
    }
    const auto command = [&](const std::string& path) {
        Launch c = launchFor(v.launcher, path, v.crlf);
        c.contained = true;
        c.limits = s.budget.limits;
        c.bubblewrap = bubblewrap;
        c.environment = environment;
        c.patience = std::make_shared<Patience>(s.budget.deadline(std::chrono::seconds(2)));
        return c;
    };
    s.submissions = v.classFolder.empty() ? std::vector<Submission>{submissionOf("", "", v, command)}
                                          : classOf(v.classFolder, v, command);
    if (v.classFolder.empty() && s.submissions.front().programs.empty()) {
        throw BadArgument("no program to check: give --fast PATH, --slow PATH or both");
    }
    for (const Group g : allGroups) {
        if (v.only.empty() || std::find(v.only.begin(), v.only.end(), nameOf(g)) != v.only.end()) {
            s.groups.push_back(g);
        }
    }
    return s;
}

}  // namespace check
