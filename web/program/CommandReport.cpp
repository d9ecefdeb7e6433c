#include "web/program/CommandReport.h"

#include <span>
#include <sstream>
#include <string_view>

#include "console/CommandTable.h"

namespace web {

namespace {

// A real as the programs write it: the stream's default notation.
std::string written(double x) {
    std::ostringstream out;
    out << x;
    return std::move(out).str();
}

// A row's words with E's count of trees in them; "{dates}" is the page's to
// fill, as it writes every count.
std::string wordsOf(std::string_view did) {
    constexpr std::string_view trees = "{trees}";
    std::string words(did);
    if (const std::size_t at = words.find(trees); at != std::string::npos) {
        words.replace(at, trees.size(), std::to_string(experimentTrees));
    }
    return words;
}

}  // namespace

CommandReport reportOf(char typed, std::int32_t size, std::int32_t counted) {
    CommandReport report{typed, menuLetter(typed), false, "", size};
    if (const CommandRow* row = findCommand(typed)) {
        report.measuresHeight = row->measuresHeight;
        report.did = wordsOf(row->did);
        if (row->dates == DatesShown::Typed) {
            report.dates = counted;
        }
    }
    return report;
}

ExperimentReport experimentReportOf(const Variant& variant, std::int32_t n, const Heights& heights) {
    const SummaryForm& form = variant.summary;
    const Summary s = summarize(std::span<const int>(heights.data(), form.trees), form.bounds);
    return {n, form.trees, written(s.mean), written(s.sd)};
}

}  // namespace web
