/*
 * Turns the command line into the settings a run works from. Parsing comes first and fills a set
 * of raw option values; only then are these converted, checked against each other and used to
 * derive the rest: the programs to start, their environment and limits, and the groups to check.
 * One launch recipe is built for each program found, whether it was named directly or looked for
 * in the folders of a class. A wrong combination or an unusable value ends in a failure that says
 * which option is at fault.
 */
#include "check/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "check/checks/Failure.h"
#include "help/CommandLine.h"
#include "sessions/run/Isolation.h"

namespace check {
namespace {

// The table installed beside the tool: share/bst-check/ next to its bin/
// (in the build tree, the same two steps from the tool's folder).
std::string installedTable() {
    // The error code keeps a failed lookup from throwing; the path is then empty and the result is
    // relative to the current folder. Otherwise /opt/x/bin/bst-check gives
    // /opt/x/share/bst-check/sessions.txt.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / installedTableFile).string();
}

// Splits at blanks; single or double quotes keep blanks inside a word.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: '' sets it without adding a character, so an
    // empty word is still pushed.
    bool inWord = false;
    char quote = 0;
    for (const char c : text) {
        // Only the kind of quote that opened a stretch closes it, so "it's" is one word with its
        // apostrophe. Quotes join what touches them: a"b c"d gives ab cd.
        if (quote != 0 && c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
            inWord = true;
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(word);
            }
            // Runs of blanks add no words, since the flag is already down at the second blank.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        fail("--run: a quote is not closed");
    }
    // The last word has no blank after it to push it.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// NAME=VALUE as given, or NAME with its value here.
std::string environmentEntry(const std::string& word) {
    // Only the first = counts, so A=B=C passes whole, and NAME= gives an empty value.
    if (const std::size_t at = word.find('='); at != std::string::npos) {
        if (at == 0) {
            fail("--env " + word + ": no name before =");
        }
        return word;
    }
    // A variable that is set but empty is accepted and passed on as NAME=; only an unset one is
    // refused.
    const char* value = std::getenv(word.c_str());
    if (value == nullptr) {
        fail("--env " + word + ": " + word + " is not set here");
    }
    return word + "=" + value;
}

// The hardware count may be 0 when it is unknown, which becomes 1 job; 4 cores give 4 and 16 give
// 8.
unsigned defaultJobs() {
    return std::clamp(std::thread::hardware_concurrency(), 1U, mostDefaultJobs);
}

}  // namespace

// Builds the words that start one program. With the launcher "wine {}" and /t/fast.exe they are
// wine and /t/fast.exe; an empty launcher leaves the path alone.
Launch launchFor(const std::string& launcher, const std::string& path, bool crlf) {
    Launch launch;
    // Split before the path is put in, so a path with blanks or quotes stays within one word.
    launch.words = wordsOf(launcher);
    launch.crlf = crlf;
    bool placed = false;
    for (std::string& word : launch.words) {
        // Each {} is replaced, also several in one word or one inside a longer word such as
        // --file={}.
        for (std::size_t at; (at = word.find("{}")) != std::string::npos; placed = true) {
            word.replace(at, 2, path);
        }
    }
    // A launcher without {} takes the path as its last argument: "node" runs as node PATH.
    if (!placed) {
        launch.words.push_back(path);
    }
    return launch;
}

namespace {

// bst-check as its --help presents it: what it does, the statuses a run
// ends with, and three runs; its -h keeps CLI11's words.
help::Tool checkTool() {
    return {"bst-check",
            "bst-check: checks another implementation of the fast and the slow program: what every implementation "
            "must do, byte for byte where it is fixed and by the exact law where it is random; what is left open, "
            "by behaviour. Each program runs in a session of its own without a terminal, in a fresh folder (its "
            "HOME and TMPDIR) with PATH, LANG=C and --env only, under the limits below and without core files; "
            "everything it starts is ended with its run.",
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
            "Print this help message and exit"};
}

// The programs of one submission: `names` inside `folder` with --class,
// else as named on the command line.
Submission submissionOf(const std::string& name, const std::string& folder, const Given& v,
                        const std::function<Launch(const std::string&)>& command) {
    Submission s{name, {}, {}};
    // A name given on the command line wins. With --class, a role that was not named falls back to
    // its own name; without it, the name stays empty, meaning that role was not asked for.
    const std::pair<Role, std::string> wanted[] = {
        {Role::Fast, folder.empty() || !v.fast.empty() ? v.fast : std::string(nameOf(Role::Fast))},
        {Role::Slow, folder.empty() || !v.slow.empty() ? v.slow : std::string(nameOf(Role::Slow))}};
    for (const auto& [role, program] : wanted) {
        if (program.empty() && !folder.empty()) {
            continue;
        }
        if (program.empty()) {
            // Listing starts nothing, so a role without a program is kept with an empty launch and
            // its behaviours can still be listed.
            if (v.settings.list) {
                s.programs.push_back({role, {}});
            }
            continue;
        }
        const std::string inFolder = folder.empty() ? program : folder + "/" + program;
        // PATH counts only without --class; a submission's program must lie in its own folder, or
        // another program of that name could be judged in its place.
        const std::optional<std::string> path = folder.empty() ? programPath(program) : sessions::executablePath(inFolder);
        if (path) {
            // Made absolute because each program runs in a fresh folder, where a relative path
            // would no longer lead to it.
            s.programs.push_back({role, command(std::filesystem::absolute(*path).string())});
        } else if (!folder.empty()) {
            // Noted rather than fatal, so one incomplete submission does not keep the others from
            // being judged; a program named directly ends the command instead.
            s.missing.push_back("no program " + program + " (as the " + std::string(nameOf(role)) + " one)");
        } else {
            fail(program + (program.find('/') == std::string::npos ? ": not found on PATH"
                                                                   : ": no such program, or not executable"));
        }
    }
    return s;
}

// Takes each direct subfolder as a submission named after it; plain files beside them are passed
// over.
std::vector<Submission> classOf(const std::string& folder, const Given& v,
                                const std::function<Launch(const std::string&)>& command) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // The directory is read in no fixed order; sorting makes the submissions come out alike on
    // each run.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        fail("--class " + folder + ": no submission (a folder in it) to judge");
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

// The defaults go in before the options are defined, as the help texts take the values they show
// from the targets at that moment. The options also write into this object's fields, so it has to
// live until the settings are read.
CommandLine::CommandLine(CLI::App& app) : table_(app) {
    given_.settings.jobs = defaultJobs();
    given_.settings.table = installedTable();
    help::defineCommandLine(app, checkTool(), [&] { addOptions(table_, given_); });
}

// Call it after a successful parse. It works on a copy of the converted values and adds what is
// derived from them.
Settings CommandLine::settings() {
    table_.convert();
    const Given& v = given_;
    Settings s = v.settings;
    // Set before any launch is made, because each launch copies the limits.
    s.budget.limits.runsAtOnce = s.jobs;
    // True when just one of the two is given; both or neither pass.
    if (v.classFolder.empty() != s.out.empty()) {
        fail(v.classFolder.empty() ? "--out needs --class (see --help)"
                                   : "--class needs --out, the folder for its reports (see --help)");
    }
    if (!v.classFolder.empty() && !s.junit.empty()) {
        fail("--junit is not for --class: each submission's JUnit file is in --out (see --help)");
    }
    std::vector<std::string> environment;
    for (const std::string& word : v.environment) {
        environment.push_back(environmentEntry(word));
    }
    std::string bubblewrap;
    // Looked up once for all programs, and not at all for a listing, which runs nothing. Without a
    // usable bubblewrap the path stays empty, and the reason is kept in the settings.
    if (v.isolate && !s.list) {
        std::string why;
        bubblewrap = sessions::usableBubblewrap(why).value_or("");
        s.isolation = why;
    }
    // Used while the submissions are gathered below, so the environment and the bubblewrap path it
    // refers to must be complete by now.
    const auto command = [&](const std::string& path) {
        Launch c = launchFor(v.launcher, path, v.crlf);
        c.contained = true;
        c.limits = s.budget.limits;
        c.bubblewrap = bubblewrap;
        c.environment = environment;
        // Made anew for each program, so no two programs draw on the same one.
        c.patience = std::make_shared<Patience>(s.budget.deadline(std::chrono::seconds(2)));
        return c;
    };
    s.submissions = v.classFolder.empty() ? std::vector<Submission>{submissionOf("", "", v, command)}
                                          : classOf(v.classFolder, v, command);
    // With --list both roles are filled in even when unnamed, so this refuses only a run that has
    // nothing to start.
    if (v.classFolder.empty() && s.submissions.front().programs.empty()) {
        fail("no program to check: give --fast PATH, --slow PATH or both");
    }
    // No --only means all groups. Going through the full list keeps its order and takes a group
    // once, even if --only repeats it.
    for (const Group g : allGroups) {
        if (v.only.empty() || std::find(v.only.begin(), v.only.end(), g) != v.only.end()) {
            s.groups.push_back(g);
        }
    }
    return s;
}

// The app comes first because the command line defines its options on it. When parsing asks for no
// run, nothing is converted or looked up and the caller gets no settings.
std::optional<Settings> readCommandLine(int argc, char** argv) {
    CLI::App app{"", "bst-check"};
    CommandLine line(app);
    if (!help::parse<Failure>(app, argc, argv)) {
        return std::nullopt;
    }
    return line.settings();
}

}  // namespace check
