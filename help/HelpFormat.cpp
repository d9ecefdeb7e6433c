#include "help/HelpFormat.h"

#include <algorithm>
#include <cstdlib>

namespace help {

namespace {

// Where descriptions start: beside the options, or below them from a
// narrow column on a terminal too narrow to leave them room there.
std::size_t optionsColumn(std::size_t width) {
    return width >= 60 ? 24 : 8;
}

}  // namespace

std::size_t terminalWidth() {
    const char* columns = std::getenv("COLUMNS");
    char* end = nullptr;
    const long width = columns != nullptr ? std::strtol(columns, &end, 10) : 0;
    // The range test comes first: an unset variable gives width 0 and stops before the null end is
    // read. "100x" leaves end on the x and falls back to 80.
    return width >= 40 && width <= 1000 && end != columns && *end == '\0' ? static_cast<std::size_t>(width) : 80;
}

std::string wrapped(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t lineLength = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        if (text[from] == '\n') {
            out += '\n';
            lineLength = 0;
            ++from;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", from), text.size());
        const std::string word = text.substr(from, end - from);
        // The 1 is the joining blank: at width 10, a line of 5 and a word of 5 make 11, so the
        // word moves down.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        // Skips one blank, but leaves a line break for the next pass to copy.
        from = end < text.size() && text[end] == ' ' ? end + 1 : end;
    }
    return out;
}

std::string hanging(const std::string& text, std::size_t indent, std::size_t width) {
    const std::string margin(indent, ' ');
    std::string out = margin;
    // Wrapping to the width less the margin keeps the indented lines within width. The indent must
    // not exceed width, as the subtraction is unsigned.
    for (const char c : wrapped(text, width - indent)) {
        out += c;
        if (c == '\n') {
            out += margin;
        }
    }
    return out;
}

namespace {

// A shell command's words, split at blanks outside quotes: 'wine {}' is one.
std::vector<std::string> shellWords(const std::string& command) {
    std::vector<std::string> words;
    char quote = '\0';
    bool inWord = false;
    for (const char c : command) {
        if (quote == '\0' && c == ' ') {
            inWord = false;
            continue;
        }
        if (!inWord) {
            words.emplace_back();
            inWord = true;
        }
        words.back() += c;
        if (c == '\'' || c == '"') {
            quote = quote == '\0' ? c : quote == c ? '\0' : quote;
        }
    }
    return words;
}

// A command line indented by four, continued with " \" on lines indented
// by six where it is wider than `width`, so that it still runs when copied.
// An option and the value after it stay on one line.
std::string commandLine(const std::string& command, std::size_t width) {
    std::vector<std::string> units;  // an option with its value, or a word
    bool optionAlone = false;
    for (const std::string& word : shellWords(command)) {
        if (optionAlone && !word.starts_with("-")) {
            units.back() += " " + word;
            optionAlone = false;
        } else {
            units.push_back(word);
            optionAlone = word.starts_with("-");
        }
    }
    std::string out = "    ";
    std::size_t lineLength = 4;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool last = i + 1 == units.size();
        if (i > 0 && lineLength + 1 + units[i].size() + (last ? 0 : 2) > width) {
            out += " \\\n      ";
            lineLength = 6;
        } else if (i > 0) {
            out += ' ';
            ++lineLength;
        }
        out += units[i];
        lineLength += units[i].size();
    }
    return out;
}

}  // namespace

std::string footer(const std::vector<Status>& statuses, const std::vector<Example>& examples, std::size_t width) {
    std::string out = "Exit status:\n";
    for (const Status& status : statuses) {
        out += "  " + std::to_string(status.figure) + "  " + hanging(status.meaning, 5, width).substr(5) + "\n";
    }
    out += "\nExamples:\n";
    for (const Example& example : examples) {
        out += hanging(example.what, 2, width) + "\n" + commandLine(example.command, width) + "\n";
    }
    return out;
}

HelpFormat::HelpFormat(std::size_t width) : width_(width) {
    column_width(optionsColumn(width));
}

std::string HelpFormat::make_option_opts(const CLI::Option* option) const {
    if (!option->get_option_text().empty()) {
        return " " + option->get_option_text();
    }
    if (option->get_expected_max() == 0) {
        return "";  // a flag
    }
    const std::string type = option->get_type_name();
    const std::string defaultValue = option->get_default_str();
    return " " + type.substr(0, type.find(':')) + (defaultValue.empty() ? "" : "=" + defaultValue);
}

// A description's own line breaks were laid out for a width of its own:
// its words are wrapped anew.
std::string HelpFormat::make_option_desc(const CLI::Option* option) const {
    std::string description = option->get_description();
    std::replace(description.begin(), description.end(), '\n', ' ');
    return wrapped(description, width_ - optionsColumn(width_));
}

std::string HelpFormat::make_description(const CLI::App* app) const {
    return wrapped(app->get_description(), width_) + "\n";
}

}  // namespace help
