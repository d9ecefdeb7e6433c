// Writes bst-check's shell completions from the options it defines:
// check_completions bash|zsh|fish FILE.
#include <CLI/CLI.hpp>

#include "check/cli/Options.h"
#include "completions/Completions.h"

int main(int argc, char** argv) {
    CLI::App app{"", "bst-check"};
    const check::CommandLine line(app);
    return completions::writeCompletions(app, argc, argv);
}
