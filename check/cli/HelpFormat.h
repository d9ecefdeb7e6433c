#pragma once

#include <CLI/CLI.hpp>
#include <string>

// CLI11's help laid out within the terminal's width: descriptions wrapped
// to what is left beside the options' column.

// The terminal's width from COLUMNS, 80 when it is not set or not a width.
std::size_t terminalWidth();

// `text` wrapped at blanks to lines of at most `width` bytes; its own line
// breaks are kept.
std::string wrapped(const std::string& text, std::size_t width);

// `text` wrapped to `width`, each line indented by `indent` blanks.
std::string hanging(const std::string& text, std::size_t indent, std::size_t width);

class HelpFormat : public CLI::Formatter {
public:
    explicit HelpFormat(std::size_t width);
    std::string make_option_desc(const CLI::Option* option) const override;
    std::string make_description(const CLI::App* app) const override;

private:
    std::size_t width_;
};
