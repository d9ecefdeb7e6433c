/*
 * Builds new page text from the programs' command table and tree count: a marker's whole line
 * gives way to the command buttons, and each empty count element receives its number.
 */
#include "web/program/MenuKeys.h"

#include "console/CommandTable.h"
#include "console/Summary.h"

namespace web {

std::string menuKeys(std::string_view indent) {
    std::string keys;
    for (const CommandRow& row : commandTable()) {
        keys.append(indent).append("<button type=\"button\" data-type=\"").append(1, row.lowerLetter());
        keys.append("\" aria-label=\"").append(1, row.letter).append(", ").append(row.key);
        keys.append("\">").append(1, row.letter).append("</button>\n");
    }
    return keys;
}

std::optional<std::string> withMenuKeys(std::string_view page, std::string_view marker) {
    const std::size_t at = page.find(marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = page.rfind('\n', at) + 1;  // npos + 1: the first line
    const std::size_t end = page.find('\n', at);
    // The line keeps its break; on a last line without one, npos as the count takes the rest.
    const std::string_view line = page.substr(begin, end == std::string_view::npos ? end : end + 1 - begin);
    const std::string_view indent = line.substr(0, line.find_first_not_of(" \t"));
    std::string filled(page.substr(0, begin));
    filled += menuKeys(indent);
    // Each key already ends in a line break, so copying resumes past the replaced line's own.
    if (end != std::string_view::npos) {
        filled += page.substr(end + 1);
    }
    return filled;
}

std::string withExperimentTrees(std::string_view page) {
    // The mark up to its closing tag, so that the number goes between the two.
    const std::string_view open = experimentTreesMark.substr(0, experimentTreesMark.find("</"));
    std::string filled;
    for (std::size_t from = 0;;) {
        const std::size_t at = page.find(experimentTreesMark, from);
        filled += page.substr(from, at == std::string_view::npos ? at : at - from);
        if (at == std::string_view::npos) {
            return filled;
        }
        filled.append(open).append(std::to_string(experimentTrees)).append("</span>");
        // The search moves on in page, not in filled, so inserted text is never searched again.
        from = at + experimentTreesMark.size();
    }
}

}  // namespace web
