// Writes bst-heights' shell completions from the options it defines:
// heights_completions bash|zsh|fish FILE.
#include <CLI/CLI.hpp>

#include "completions/Completions.h"
#include "study/cli/Options.h"

int main(int argc, char** argv) {
    CLI::App app{"", "bst-heights"};
    const study::CommandLine line(app);
    return completions::writeCompletions(app, argc, argv);
}
