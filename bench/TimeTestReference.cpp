// The time test's workload as a whole process, on our tree or on
// std::set<Date>, for a side-by-side whole-process timing and peak memory:
//   time_test_reference bst|set N [seed]
// N random insertions, then N fresh random removals, drawn as randomize
// draws them. Prints the number of dates stored after the insertions.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace {

template <class Use>
void eachRandomDate(long count, Use use) {
    Date date;
    for (long i = 0; i < count; ++i) {
        randomize(date);
        use(date);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    const long count = argc > 2 ? std::atol(argv[2]) : 0;
    if ((kind != "bst" && kind != "set") || count <= 0) {
        std::fprintf(stderr, "usage: time_test_reference bst|set N [seed]\n");
        return 2;
    }
    seedRandom(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    std::size_t stored = 0;
    if (kind == "bst") {
        BST tree;
        eachRandomDate(count, [&](Date d) { tree.insert(d); });
        stored = tree.size();
        eachRandomDate(count, [&](Date d) { tree.remove(d); });
    } else {
        std::set<Date> set;
        eachRandomDate(count, [&](Date d) { set.insert(d); });
        stored = set.size();
        eachRandomDate(count, [&](Date d) { set.erase(d); });
    }
    std::printf("%zu\n", stored);
    return 0;
}
