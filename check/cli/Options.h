#pragma once

#include <optional>
#include <string>

#include "check/cli/OptionTable.h"
#include "check/cli/Settings.h"

// bst-check's command line, read and checked before anything runs; a bad
// argument throws Failure with a one-line message.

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

// bst-check's whole command line, defined on `app` when this is made: its
// description, every option with its target here, -h/--help, -V/--version
// and the help's footer. Another program may make one on an app of its own
// (to write the shell completions) without running anything.
class CommandLine {
public:
    explicit CommandLine(CLI::App& app);

    // The settings once `app` has parsed the arguments: each option given
    // converted, then the programs found and what follows checked.
    Settings settings();

private:
    Given given_;
    help::OptionTable table_;
};

// The settings, or nothing when --help or --version was asked for (then
// written to standard output).
std::optional<Settings> readCommandLine(int argc, char** argv);

// What starts `path` through `launcher` ("wine {}": {} stands for the
// path, which is added at the end when no word holds {}).
Launch launchFor(const std::string& launcher, const std::string& path, bool crlf);

// A program named on the command line as a shell finds it: a name without
// a slash on PATH, any other as a path; nothing when there is none.
std::optional<std::string> programPath(const std::string& name);

}  // namespace check
