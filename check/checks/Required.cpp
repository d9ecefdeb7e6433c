#include "check/checks/Required.h"

#include <cstdio>

RequiredMatch matchRequired(std::string_view output, const TableSession& session) {
    RequiredMatch m;
    const std::string_view ours = std::string_view(session.output).substr(0, session.required);
    std::size_t from = 0;  // in ours
    std::size_t at = 0;    // in output
    bool agree = true;
    for (const TableSession::Free& f : session.free) {
        const std::string_view fixed = ours.substr(from, f.offset - from);
        agree = agree && output.substr(at, fixed.size()) == fixed;
        m.expected += fixed;
        if (!agree) {
            m.expected += ours.substr(f.offset);
            return m;
        }
        at += fixed.size();
        const std::size_t lineEnd = std::min(output.find('\n', at), output.size());
        const std::string text(output.substr(at, lineEnd - at));
        m.seen.push_back({f.choice, text, text == ours.substr(f.offset, f.length)});
        m.expected += text;
        at = lineEnd;
        from = f.offset + f.length;
    }
    const std::string_view rest = ours.substr(from);
    m.expected += rest;
    m.met = agree && output.substr(at, rest.size()) == rest;
    m.end = at + rest.size();
    return m;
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
