#include "web/program/PostedValue.h"

#include <string>
#include <vector>

namespace web {

using emscripten::val;

namespace {

// A typed array holding a copy of the numbers.
template <typename T>
val copied(const T* data, std::size_t size) {
    return val(emscripten::typed_memory_view(size, data)).call<val>("slice");
}

template <typename T>
val copied(const std::vector<T>& numbers) {
    return copied(numbers.data(), numbers.size());
}

// One string split once on the page's side: a string a date costs a
// crossing each, which for 100,000 dates doubled the posting's time.
val dateTexts(const std::vector<Date>& dates) {
    if (dates.empty()) {
        return val::array();
    }
    return val(dateLines(dates)).call<val>("split", val("\n"));
}

// A byte as one character, as the page decodes the programs' bytes (latin1).
val character(char c) {
    return val::global("String").call<val>("fromCharCode", static_cast<unsigned char>(c));
}

val commandValue(const CommandReport& command) {
    val v = val::object();
    v.set("typed", character(command.typed));
    v.set("letter", character(command.letter));
    v.set("measuresHeight", command.measuresHeight);
    v.set("did", command.did);
    v.set("dates", command.dates);
    return v;
}

}  // namespace

// The tree's figures, then a typed array per node field (in key order, -1
// for no node), as TreeSnapshot.h describes each; dates are strings as D
// lists them.
val treeValue(const Variant& variant, const CommandReport& command, const TreeSnapshot& tree) {
    val v = val::object();
    v.set("program", std::string(variant.name));
    // Whether the program's height evaluates nodes again and again: then
    // the evaluations and doublings are what its H cost.
    const auto recomputing = static_cast<int (BST::*)() const>(&BST::recomputingHeight);
    v.set("heightRecomputes", variant.height == recomputing);
    v.set("command", commandValue(command));
    v.set("size", static_cast<double>(tree.dates.size()));
    v.set("height", tree.height);
    v.set("evaluations", tree.evaluations);
    v.set("mostDoublings", tree.mostDoublings);
    v.set("root", tree.root);
    v.set("dates", dateTexts(tree.dates));
    v.set("parents", copied(tree.parents));
    v.set("lefts", copied(tree.lefts));
    v.set("rights", copied(tree.rights));
    v.set("depths", copied(tree.depths));
    v.set("onPath", copied(tree.onPath));
    v.set("path", copied(tree.path));
    v.set("doublings", copied(tree.doublings));
    return v;
}

val experimentValue(const Variant& variant, const ExperimentReport& report, const Heights& heights) {
    val summary = val::object();
    summary.set("trees", static_cast<double>(report.summaryTrees));
    summary.set("mean", report.summaryMean);
    summary.set("sd", report.summarySd);
    val v = val::object();
    v.set("program", std::string(variant.name));
    v.set("n", report.n);
    v.set("heights", copied(heights.data(), heights.size()));
    v.set("summary", summary);
    return v;
}

}  // namespace web
