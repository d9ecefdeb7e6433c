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

// The tree's figures, then a typed array per node field (in key order, -1
// for no node), as TreeSnapshot.h describes each; dates are strings as D
// lists them.
void setTree(val& v, const TreeSnapshot& tree) {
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
}

std::vector<std::int32_t> placesOf(const std::vector<Date>& dates, const TreeSnapshot& tree) {
    std::vector<std::int32_t> places;
    places.reserve(dates.size());
    for (const Date& date : dates) {
        places.push_back(placeOf(tree, date));
    }
    return places;
}

}  // namespace

val treeValue(const Variant& variant, const CommandReport& command, const TreeSnapshot& tree) {
    val v = val::object();
    v.set("program", std::string(variant.name));
    v.set("heightRecomputes", variant.heightRecomputes());
    v.set("command", commandValue(command));
    setTree(v, tree);
    return v;
}

// The turns as -1 (left), 0 (the date is there) and 1 (right).
val descentValue(const Descent& descent, const TreeSnapshot& on, bool withTree, std::int32_t added) {
    std::vector<std::int8_t> turns;
    for (const Descent::Turn turn : descent.turns) {
        turns.push_back(static_cast<std::int8_t>(turn));
    }
    val v = val::object();
    v.set("date", dateLines({descent.date}));
    v.set("nodes", copied(placesOf(descent.compared, on)));
    v.set("turns", copied(turns));
    v.set("found", descent.found);
    v.set("predecessor", copied(placesOf(descent.toPredecessor, on)));
    v.set("added", added);
    if (withTree) {
        val tree = val::object();
        setTree(tree, on);
        v.set("tree", tree);
    }
    return v;
}

val stepsValue(const std::vector<std::int32_t>& steps) {
    return copied(steps);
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
