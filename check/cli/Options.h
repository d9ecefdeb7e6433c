#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/checks/Check.h"

// bst-check's command line, read and checked before anything runs. Every
// option is defined by defineOptions, which another program may call on an
// app of its own (to list the options for shell completions) without
// running anything.

namespace CLI {
class App;
}

namespace check {

inline constexpr int statusHolds = 0;        // every behaviour checked holds; with --class, every
                                             // submission was judged
inline constexpr int statusFails = 1;        // one or more fail; with --class, a submission could not be judged
inline constexpr int statusBadArgument = 2;  // the command line, a program or the table is wrong,
                                             // or an output could not be written
inline constexpr int statusUnresolved = 3;   // nothing fails, but bst-check's own code failed somewhere

// A bad argument, with a one-line message.
class BadArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One implementation to judge: its programs, and why one named could not
// be found.
struct Submission {
    std::string name;               // its folder's name with --class; empty otherwise
    std::vector<Program> programs;  // --fast, then --slow
    std::vector<std::string> missing;  // the programs it lacks, in words
};

struct Settings {
    std::vector<Submission> submissions;  // one, unnamed, without --class
    std::vector<Group> groups;      // --only, or every group, in their order
    Budget budget;
    unsigned jobs = 1;
    std::string table;  // the session table's file
    std::string junit;  // empty: none
    std::string out;    // --class: the folder of the reports
    bool list = false;
    std::string isolation;  // why --isolate is not in force, when it was asked for and cannot be
};

// The command line as typed, before it becomes Settings.
struct OptionValues {
    std::string fast, slow, launcher, classFolder, memory = "2G", fileSize = "64M";
    std::vector<std::string> only, environment;
    bool crlf = false, isolate = false;
    Settings settings;
};

// Adds every option, flag, --version and the help's footer to `app`,
// storing into `values`.
void defineOptions(CLI::App& app, OptionValues& values);

// The settings, or nothing when --help or --version was asked for (then
// written to standard output). Throws BadArgument.
std::optional<Settings> readCommandLine(int argc, char** argv);

// What starts `path` through `launcher` ("wine {}": {} stands for the
// path, which is added at the end when no word holds {}).
Launch launchFor(const std::string& launcher, const std::string& path, bool crlf);

// A program named on the command line as a shell finds it: a name without
// a slash on PATH, any other as a path; nothing when there is none.
std::optional<std::string> programPath(const std::string& name);

}  // namespace check
