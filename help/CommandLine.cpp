/*
 * Sets up a tool's command line on CLI11 and turns what its parse throws into an answer or a
 * message. The parse template asks answered first and calls refusal only when that returns false.
 */
#include "help/CommandLine.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "help/Version.h"

namespace help {

void defineCommandLine(CLI::App& app, const Tool& tool, const std::function<void()>& defineOptions) {
    const std::size_t width = terminalWidth();
    app.description(tool.description);
    app.formatter(std::make_shared<HelpFormat>(width));
    app.set_help_flag("-h,--help", tool.helpFlag);
    // Called between the two flags because CLI11's help lists options in the order they were
    // added.
    defineOptions();
    app.set_version_flag("-V,--version", tool.name + " " + version(), "Print the version, then stop");
    app.footer(footer(tool.statuses, tool.examples, width));
}

bool answered(const CLI::App& app, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr) {
        std::cout << app.help();
        return true;
    }
    if (dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
        // The exception itself carries the version text, while help is built from the app.
        std::cout << error.what() << '\n';
        return true;
    }
    return false;
}

std::string refusal(const CLI::ParseError& error) {
    std::string message = error.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message + " (see --help)";
}

}  // namespace help
