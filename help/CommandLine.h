#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "help/HelpFormat.h"

// What every tool's command line has beside its own options, written once:
// its description, -h/--help first and -V/--version last, its help laid
// out to the terminal's width and ending with the exit statuses and the
// examples; and the parse, which answers --help and --version and tells a
// command line it refuses in one line.

namespace help {

// A tool as its --help and --version present it.
struct Tool {
    std::string name;  // "bst-heights", as --version begins
    std::string description;
    std::vector<Status> statuses;
    std::vector<Example> examples;
    std::string helpFlag = "Print this help, then stop";  // what -h/--help is said to do
};

// Defines the command line of `tool` on `app`: its description, -h/--help,
// the options that `defineOptions` adds, then -V/--version and the help's
// footer, all laid out to the terminal's width (COLUMNS, 80 when unknown).
void defineCommandLine(CLI::App& app, const Tool& tool, const std::function<void()>& defineOptions);

// Writes the answer to --help or --version, when `error` is CLI11's call
// for one, to standard output; false for any other.
bool answered(const CLI::App& app, const CLI::ParseError& error);

// CLI11's reason for refusing a command line, on one line, and where to
// look: "--trees: 1 required T missing (see --help)".
std::string refusal(const CLI::ParseError& error);

// Parses the arguments into the options of `app`. False when --help or
// --version was asked for, the answer then written to standard output; a
// command line that CLI11 refuses is thrown as Failure(refusal(error)),
// the tool's own exception type.
template <class Failure>
bool parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (answered(app, error)) {
            return false;
        }
        throw Failure(refusal(error));
    }
    return true;
}

}  // namespace help
