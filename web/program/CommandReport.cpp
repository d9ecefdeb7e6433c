#include "web/program/CommandReport.h"

#include <span>
#include <sstream>
#include <tuple>

namespace web {

namespace {

// A real as the programs write it: the stream's default notation.
std::string written(double x) {
    std::ostringstream out;
    out << x;
    return std::move(out).str();
}

}  // namespace

char menuLetter(char typed) {
    // Only ASCII letters select commands, either case (console/Menu.cpp).
    return typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
}

bool heightRecomputes(const Variant& variant) {
    const auto recomputing = static_cast<int (BST::*)() const>(&BST::recomputingHeight);
    return variant.height == recomputing;
}

CommandReport reportOf(char typed, std::int32_t size, std::int32_t counted) {
    const char letter = menuLetter(typed);
    CommandReport report{typed, letter, false, "", size};
    switch (letter) {
        case 'T':
            report.did = "{dates} in and out";
            report.dates = counted;
            break;
        case 'E':
            report.did = std::to_string(std::tuple_size_v<Heights>) + " trees of {dates}";
            report.dates = counted;
            break;
        case 'D':
            report.did = "{dates} listed";
            break;
        case 'H':
            report.measuresHeight = true;
            report.did = "the height of {dates}";
            break;
        default:
            break;
    }
    return report;
}

ExperimentReport experimentReportOf(const Variant& variant, std::int32_t n, const Heights& heights) {
    // The mean and deviation do not depend on the bands' bounds.
    const Summary s = summarize(std::span<const int>(heights.data(), variant.summaryTrees), Bounds::Inclusive);
    return {n, variant.summaryTrees, written(s.mean), written(s.sd)};
}

}  // namespace web
