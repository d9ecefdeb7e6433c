/*
 * Compares a program's output with a session's required bytes, and works out how much input had
 * been read by a given point of the expected text. The comparison alternates fixed stretches with
 * free ones that run to the line's end. The replay pairs each prompt found in the expected text
 * with one read of the input.
 */
#include "check/checks/Required.h"

#include <algorithm>
#include <cstdio>

namespace check {

RequiredMatch matchRequired(std::string_view output, const TableSession& session) {
    RequiredMatch m;
    const std::string_view ours = std::string_view(session.output).substr(0, session.required);
    std::size_t from = 0;  // in ours
    std::size_t at = 0;    // in output
    bool agree = true;
    // Relies on the free spans being in ascending order without overlap, as each fixed stretch
    // runs from one span's end to the next one's offset.
    for (const TableSession::Free& f : session.free) {
        const std::string_view fixed = ours.substr(from, f.offset - from);
        agree = agree && output.substr(at, fixed.size()) == fixed;
        m.expected += fixed;
        // Returning before `at` moves keeps it within the output, past whose end substr would
        // throw.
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

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Where the next read starts after one read of a letter or of a figure.
std::size_t afterRead(std::string_view input, std::size_t pos, bool letter) {
    // On "i 2 29\n", a letter read from 0 stops at 1, then two figure reads stop at 3 and 6.
    while (pos < input.size() && blank(input[pos])) {
        ++pos;
    }
    if (letter || pos >= input.size()) {
        return std::min(pos + 1, input.size());
    }
    const std::size_t start = pos + (input[pos] == '+' || input[pos] == '-' ? 1 : 0);
    std::size_t end = start;
    while (end < input.size() && digit(input[end])) {
        ++end;
    }
    // Not a figure: ours drops the rest of the line.
    return end > start ? end : std::min(input.find('\n', pos), input.size());
}

}  // namespace

std::string typedAround(std::string_view input, std::string_view expected, std::size_t at, const Prompts& prompts) {
    std::vector<std::pair<std::size_t, bool>> reads;  // where each prompt ends, and whether a letter is read
    const auto collect = [&](const std::string& prompt, bool letter) {
        // An empty prompt would match everywhere and never advance the search.
        for (std::size_t p = expected.find(prompt); !prompt.empty() && p != std::string_view::npos && p < at;
             p = expected.find(prompt, p + prompt.size())) {
            reads.emplace_back(p + prompt.size(), letter);
        }
    };
    collect(prompts.letter, true);
    for (const std::string& figure : prompts.figures) {
        collect(figure, false);
    }
    // Gathered prompt by prompt, the reads must be put in text order, since each starts where the
    // last stopped.
    std::sort(reads.begin(), reads.end());
    std::size_t pos = 0;
    for (const auto& [end, letter] : reads) {
        // A prompt that begins before `at` but ends after it has not been answered yet.
        if (end <= at) {
            pos = afterRead(input, pos, letter);
        }
    }
    const std::size_t from = pos > 40 ? pos - 40 : 0;
    return "typed before it: \"" + std::string(from > 0 ? "..." : "") + glimpse(input.substr(from, pos - from), 40) +
           "\", then: \"" + glimpse(input.substr(pos), 40) + "\"";
}

}  // namespace check
