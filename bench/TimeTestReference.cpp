// The programs' heavy workloads as a whole process, on our tree or on
// std::set<Date>, for side-by-side whole-process timings and peak memory:
//   time_test_reference bst|set N [seed] [t|e|td|chain]
// t (the default): N random insertions, then N fresh random removals,
// drawn as randomize draws them; prints the number of dates stored after
// the insertions. e: 200 times, cleared and filled with N random dates
// (our tree also takes its height, as E does). td: t, then every date left
// written as D writes it. chain: the dates 1/1/1 to 1/1/N in ascending order.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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

// What each workload needs of a container, for the tree and for the set.
struct OnTree {
    BST tree;
    void insert(const Date& d) { tree.insert(d); }
    void remove(const Date& d) { tree.remove(d); }
    std::size_t size() const { return tree.size(); }
    void clear() { tree.clear(); }
    int measure() const { return tree.height(); }
    void list(std::ostream& out) const { tree.listInOrder(out); }
};

struct OnSet {
    std::set<Date> set;
    void insert(const Date& d) { set.insert(d); }
    void remove(const Date& d) { set.erase(d); }
    std::size_t size() const { return set.size(); }
    void clear() { set.clear(); }
    int measure() const { return static_cast<int>(set.size()); }
    void list(std::ostream& out) const {
        for (const Date& d : set) {
            writeToConsole(d, out);
            out << ' ';
        }
        out << std::endl;
    }
};

template <class Container>
long run(std::string_view workload, long count) {
    Container c;
    if (workload == "e") {
        long total = 0;
        for (int tree = 0; tree < 200; ++tree) {
            c.clear();
            eachRandomDate(count, [&](const Date& d) { c.insert(d); });
            total += c.measure();
        }
        return total;
    }
    if (workload == "chain") {
        for (std::int32_t year = 1; year <= count; ++year) {
            c.insert(Date{year, 1, 1});
        }
        return static_cast<long>(c.size());
    }
    eachRandomDate(count, [&](const Date& d) { c.insert(d); });
    const long stored = static_cast<long>(c.size());
    eachRandomDate(count, [&](const Date& d) { c.remove(d); });
    if (workload == "td") {
        std::ios::sync_with_stdio(false);
        c.list(std::cout);
    }
    return stored;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    const long count = argc > 2 ? std::atol(argv[2]) : 0;
    const std::string_view workload = argc > 4 ? argv[4] : "t";
    if ((kind != "bst" && kind != "set") || count <= 0 ||
        (workload != "t" && workload != "e" && workload != "td" && workload != "chain")) {
        std::fprintf(stderr, "usage: time_test_reference bst|set N [seed] [t|e|td|chain]\n");
        return 2;
    }
    seedRandom(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    const long result = kind == "bst" ? run<OnTree>(workload, count) : run<OnSet>(workload, count);
    // td wrote its dates to standard output; the others' one figure goes there.
    if (workload == "td") {
        std::fprintf(stderr, "%ld\n", result);
    } else {
        std::printf("%ld\n", result);
    }
    return 0;
}
