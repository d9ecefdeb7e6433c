#include "sessions/run/Difference.h"

#include <algorithm>
#include <cstdio>

namespace sessions {
namespace {

constexpr std::size_t contextLines = 2;
constexpr std::size_t shownBytes = 160;

// Start of the line that holds byte `at`.
std::size_t lineStart(std::string_view text, std::size_t at) {
    const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// One line as it can be read in a terminal: control bytes escaped, long
// lines cut.
std::string shown(std::string_view line) {
    std::string s;
    for (const char c : line.substr(0, shownBytes)) {
        if (c == '\t' || (c >= ' ' && c != '\x7f')) {
            s += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            s += escape;
        }
    }
    if (line.size() > shownBytes) {
        s += "... (" + std::to_string(line.size()) + " bytes)";
    }
    return s;
}

// The lines from `first` (a line number, from 1) around the differing one,
// the differing one marked; `from` is the byte where line `first` starts.
std::string excerpt(std::string_view text, std::size_t from, std::size_t first, std::size_t marked) {
    std::string s;
    for (std::size_t line = first; line <= marked + contextLines && from <= text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        s += (line == marked ? "> " : "  ") + std::to_string(line) + "| " +
             shown(text.substr(from, end - from)) + (end < text.size() ? "\n" : " <end>\n");
        if (end == text.size()) {
            break;
        }
        from = end + 1;
    }
    return s;
}

}  // namespace

std::string differenceOf(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return {};
    }
    const auto a = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first;
    const auto at = static_cast<std::size_t>(a - actual.begin());
    const auto line = static_cast<std::size_t>(std::count(actual.begin(), a, '\n')) + 1;
    // Back up a few lines for context; both texts agree up to `at`.
    std::size_t from = lineStart(actual, at);
    std::size_t first = line;
    while (first > 1 && first + contextLines > line) {
        from = lineStart(actual, from - 1);
        --first;
    }
    return "the texts differ from line " + std::to_string(line) + " (byte " + std::to_string(at) + "); expected " +
           std::to_string(expected.size()) + " bytes, got " + std::to_string(actual.size()) + "\nexpected:\n" +
           excerpt(expected, from, first, line) + "actual:\n" + excerpt(actual, from, first, line);
}

std::string glimpse(std::string_view bytes, std::size_t most) {
    std::string s;
    for (const char c : bytes.substr(0, most)) {
        if (c == '\n') {
            s += "\\n";
        } else if (c == '\t' || (c >= ' ' && c != '\x7f')) {
            s += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            s += escape;
        }
    }
    return bytes.size() > most ? s + "..." : s;
}

}  // namespace sessions
