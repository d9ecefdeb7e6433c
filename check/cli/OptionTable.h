#pragma once

#include <string>
#include <vector>

#include "check/cli/Settings.h"
#include "help/OptionTable.h"

// bst-check's options, one entry each in the help's order: its name, its
// help (a default shown from its target's value), what it takes, its typed
// target, and what CLI11 checks of its text as it reads the command line.

namespace check {

// The session table as installed, from the folder above the tool's bin/.
inline constexpr const char* installedTableFile = "share/bst-check/sessions.txt";
// Without --jobs, one a core, at most this many.
inline constexpr unsigned mostDefaultJobs = 8;

// What the options give, each converted into a field of its own: the
// settings that an option sets as they are, and what the rest of the
// settings are derived from.
struct Given {
    Settings settings;
    std::string fast, slow;  // as named: on PATH, or in each submission with --class
    std::string launcher;    // --run, split into words when a program is started
    std::string classFolder;
    std::vector<Group> only;
    std::vector<std::string> environment;  // --env as given: NAME=VALUE, or NAME for its value here
    bool crlf = false, isolate = false;
};

// Defines every option on `table`, each converting into its field of `given`.
void addOptions(help::OptionTable& table, Given& given);

}  // namespace check
