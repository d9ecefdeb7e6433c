#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// The tools' --help laid out within the terminal's width: CLI11's help with
// descriptions wrapped beside the options' column, and the exit statuses
// and examples it ends with.

namespace help {

// The terminal's width from COLUMNS, 80 when it is not set or not a width.
std::size_t terminalWidth();

// `text` wrapped at blanks to lines of at most `width` bytes (a longer word
// stays whole); its own line breaks are kept.
std::string wrapped(const std::string& text, std::size_t width);

// `text` wrapped to `width`, each line indented by `indent` blanks.
std::string hanging(const std::string& text, std::size_t indent, std::size_t width);

struct Status {
    int figure;
    std::string meaning;
};

struct Example {
    std::string what;
    std::string command;
};

// "Exit status:" with each status and its meaning, then "Examples:" with
// each command under what it does.
std::string footer(const std::vector<Status>& statuses, const std::vector<Example>& examples, std::size_t width);

// Beside each option only what it takes and its default (not CLI11's
// "Needs:" and "...", which the descriptions say in words); descriptions
// wrapped to what is left beside the options' column.
class HelpFormat : public CLI::Formatter {
public:
    explicit HelpFormat(std::size_t width);
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_desc(const CLI::Option* option) const override;
    std::string make_description(const CLI::App* app) const override;

private:
    std::size_t width_;
};

}  // namespace help
