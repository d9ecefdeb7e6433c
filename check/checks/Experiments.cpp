/*
 * Turns a program's printed report into Experiment records in two passes. The first finds the tree
 * lines, groups their heights by experiment and keeps the offset where each group's last height
 * ends. The second cuts the text from that offset to the next tree line or prompt into lines, so
 * it can run only once the offsets are final.
 */
#include "check/checks/Experiments.h"

#include <algorithm>
#include <charconv>

namespace check {
namespace {


// Reads an integer at `at` and the text that must follow it; false when
// either is not there.
bool figureThen(std::string_view text, std::size_t& at, long long& value, std::string_view then) {
    const char* end = text.data() + text.size();
    // from_chars skips no blanks, so the figure must start exactly at `at`, which moves only on
    // success.
    const auto [stop, error] = std::from_chars(text.data() + at, end, value);
    if (error != std::errc() || !std::string_view(stop, static_cast<std::size_t>(end - stop)).starts_with(then)) {
        return false;
    }
    at = static_cast<std::size_t>(stop - text.data()) + then.size();
    return true;
}

std::vector<std::string> linesBetween(std::string_view output, std::size_t from, std::size_t to) {
    std::vector<std::string> lines;
    std::string_view text = output.substr(from, to - from);
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        lines.emplace_back(text.substr(0, end));
    }
    // What follows the last newline counts as a line even when empty: "a\nb\n" gives a, b and an
    // empty line.
    lines.emplace_back(text);
    return lines;
}

}  // namespace

std::vector<Experiment> experimentsIn(std::string_view output, const ExperimentTexts& texts) {
    const std::string_view treeOpen = texts.treeOpen, treeNumber = texts.treeNumber, heightIs = texts.heightIs;
    std::vector<Experiment> experiments;
    std::vector<std::size_t> ends;  // where each experiment's last height ends
    for (std::size_t at = output.find(treeOpen); at != std::string_view::npos; at = output.find(treeOpen, at)) {
        at += treeOpen.size();
        long long n = 0, number = 0, height = 0;
        if (!figureThen(output, at, n, treeNumber) || !figureThen(output, at, number, heightIs) ||
            !figureThen(output, at, height, "\n")) {
            continue;
        }
        // A report that starts at tree 5 opens an experiment too, but 5 against 0 heights then
        // clears `numbered` for good.
        if (number == 0 || experiments.empty()) {
            experiments.push_back({n, {}, true, {}});
            ends.push_back(at);
        }
        Experiment& e = experiments.back();
        e.numbered = e.numbered && number == static_cast<long long>(e.heights.size()) && n == e.n;
        e.heights.push_back(static_cast<int>(height));
        ends.back() = at;
    }
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        // A text not found gives npos, the largest size, so the minimum falls back to the output's
        // end.
        const std::size_t next = std::min({output.find(treeOpen, ends[i]), output.find(texts.letterPrompt, ends[i]),
                                           output.size()});
        experiments[i].after = linesBetween(output, ends[i], next);
    }
    return experiments;
}

}  // namespace check
