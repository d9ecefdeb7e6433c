#pragma once

#include <optional>

#include "study/cli/OptionTable.h"
#include "study/cli/Settings.h"
#include "study/run/Cores.h"

// The command line, read and checked before any work starts: every figure
// strictly, the output files' names and kinds. A bad argument throws
// Failure with a one-line message.

namespace study {

// bst-heights' whole command line, defined on `app` when this is made: its
// description, every option with its target here, -h/--help, -V/--version
// and the help's footer, the help laid out to the terminal's width
// (COLUMNS, 80 when unknown). Another program may make one on an app of
// its own (to write the shell completions) without running anything.
class CommandLine {
public:
    explicit CommandLine(CLI::App& app);

    // The settings once `app` has parsed the arguments: each option given
    // converted, then what follows from them worked out and checked. A
    // default thread count shares the cores with the job's ranks on this
    // host as `host` says.
    Settings settings(const Host& host);

private:
    Given given_;
    help::OptionTable table_;
};

// The settings, or nothing when --help or --version was asked for (the
// answer is then written to standard output).
std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host = {});

}  // namespace study
