#include "web/program/MenuKeys.h"

#include "console/CommandTable.h"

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
    const std::string_view line = page.substr(begin, end == std::string_view::npos ? end : end + 1 - begin);
    const std::string_view indent = line.substr(0, line.find_first_not_of(" \t"));
    std::string filled(page.substr(0, begin));
    filled += menuKeys(indent);
    if (end != std::string_view::npos) {
        filled += page.substr(end + 1);
    }
    return filled;
}

}  // namespace web
