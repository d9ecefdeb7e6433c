// How close the tree comes to what this machine's memory allows: the
// latency of a dependent load at each working-set size (a pointer chase
// through a random cycle of cache lines), and the time the descents of T of
// n would take if each node visit cost only that latency, found from the
// visit's reuse distance (the distinct lines touched since the same line was
// last touched: a chase over that many lines has the same distance). Both
// layouts are charged for the same descents: 20-byte nodes in the store,
// and the 48-byte heap chunks the nodes took before, in the same order.
//
//   tree_limit [n] [seed] [quick]  n defaults to 1000000, seed to 1; quick
//                                  chases a few sizes briefly, to try it

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace {

constexpr std::size_t line = 64;

// ---- The chase -------------------------------------------------------------

struct Latency {
    std::size_t bytes;
    double ns;
};

// ns per load of a chase through `bytes` of lines in one random cycle, on
// huge pages where the system grants them, as the store asks for them.
double chase(std::size_t bytes, bool hugePages, std::size_t leastSteps) {
    const std::size_t lines = bytes / line;
    const std::size_t huge = std::size_t{2} << 20;
    const std::size_t size = (bytes + huge - 1) / huge * huge;
    auto* block = static_cast<std::byte*>(::operator new(size, std::align_val_t{huge}));
#if defined(MADV_HUGEPAGE)
    madvise(block, size, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin() + 1, order.end(), std::mt19937_64(bytes));
    for (std::size_t i = 0; i < lines; ++i) {
        *reinterpret_cast<void**>(block + order[i] * line) = block + order[(i + 1) % lines] * line;
    }
    const std::size_t steps = std::max(leastSteps, 2 * lines);
    void* at = block;
    for (std::size_t i = 0; i < lines; ++i) {  // warm the caches and the page tables
        at = *static_cast<void**>(at);
    }
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < steps; ++i) {
        at = *static_cast<void**>(at);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (at == nullptr) std::abort();  // keeps the chase
    ::operator delete(block, std::align_val_t{huge});
    return ns / static_cast<double>(steps);
}

// Each size three times, both page sizes in turn; the fastest of the three
// is the one least disturbed by the machine's other work.
void measureLatencies(std::vector<Latency>& huge, std::vector<Latency>& small, bool quick) {
    const std::size_t largest = quick ? std::size_t{1} << 20 : std::size_t{128} << 20;
    for (std::size_t bytes = 16 << 10; bytes <= largest; bytes *= 2) {
        double h = 1e9, s = 1e9;
        for (int round = 0; round < (quick ? 1 : 3); ++round) {
            h = std::min(h, chase(bytes, true, quick ? 10'000 : 2'000'000));
            s = std::min(s, chase(bytes, false, quick ? 10'000 : 2'000'000));
        }
        huge.push_back({bytes, h});
        small.push_back({bytes, s});
    }
}

// The chase's latency at the smallest size that holds `bytes`.
double latencyAt(const std::vector<Latency>& curve, double bytes) {
    for (const Latency& l : curve) {
        if (bytes <= static_cast<double>(l.bytes)) return l.ns;
    }
    return curve.back().ns;
}

// ---- Reuse distances -----------------------------------------------------------

// Distinct lines touched between two touches of one line, by a Fenwick
// tree over time that marks each line's latest touch.
class ReuseDistances {
public:
    explicit ReuseDistances(std::size_t touches) : marks_(touches + 1, 0) {}

    // Distinct other lines since `line` was last touched; -1 the first time.
    std::int64_t touch(std::uint64_t lineNumber) {
        ++now_;
        std::int64_t distance = -1;
        const auto found = last_.find(lineNumber);
        if (found != last_.end()) {
            distance = sum(now_ - 1) - sum(found->second);
            add(found->second, -1);
            found->second = now_;
        } else {
            last_.emplace(lineNumber, now_);
        }
        add(now_, 1);
        return distance;
    }

private:
    void add(std::size_t at, int by) {
        for (; at < marks_.size(); at += at & (~at + 1)) marks_[at] += by;
    }
    std::int64_t sum(std::size_t at) const {
        std::int64_t s = 0;
        for (; at > 0; at -= at & (~at + 1)) s += marks_[at];
        return s;
    }
    std::vector<std::int32_t> marks_;
    std::unordered_map<std::uint64_t, std::size_t> last_;
    std::size_t now_ = 0;
};

// ---- The descents of T ----------------------------------------------------------

// What the visits cost on one layout, where the node at place k of the
// store lies k nodes of `nodeBytes` from the start.
struct Charge {
    double seconds = 0;
    double beyond1MiB = 0, beyond16MiB = 0;  // visits farther than the chase's 1 and 16 MiB
    double visits = 0;
};

// A place with this bit set is a node being written as it is taken: it
// comes into the cache then, without a descent waiting for it.
constexpr std::uint32_t written = 1u << 31;

Charge charge(const std::vector<std::uint32_t>& places, std::size_t nodeBytes, const std::vector<Latency>& curve) {
    ReuseDistances distances(2 * places.size());
    Charge c;
    for (const std::uint32_t entry : places) {
        const std::uint64_t place = entry & ~written;
        // A node that spans two lines waits for the farther of them.
        const std::uint64_t first = place * nodeBytes / line;
        const std::uint64_t last = (place * nodeBytes + sizeof(TreeNode) - 1) / line;
        std::int64_t distance = distances.touch(first);
        if (last != first) distance = std::max(distance, distances.touch(last));
        if ((entry & written) != 0) continue;
        const double bytes = distance < 0 ? 1e18 : static_cast<double>(distance) * line;
        c.seconds += latencyAt(curve, bytes) * 1e-9;
        c.beyond1MiB += bytes > (1 << 20) ? 1 : 0;
        c.beyond16MiB += bytes > (16 << 20) ? 1 : 0;
        ++c.visits;
    }
    return c;
}

// Every node a descent for `date` visits, by its place in the store.
template <class Visit>
void descend(const BST& tree, const TreeNode* base, const Date& date, Visit&& visit) {
    for (const TreeNode* node = tree.root(); node != nullptr;) {
        visit(static_cast<std::size_t>(node - base));
        if (date < node->date) {
            node = node->left.get();
        } else if (node->date < date) {
            node = node->right.get();
        } else {
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (n <= 0) {
        std::fprintf(stderr, "usage: tree_limit [n] [seed] [quick]\n");
        return 2;
    }

    std::vector<Latency> huge, small;
    measureLatencies(huge, small, argc > 3 && std::string_view(argv[3]) == "quick");
    std::printf("pointer chase, ns per dependent load\n%12s %12s %12s\n", "working set", "huge pages", "4 KiB pages");
    for (std::size_t i = 0; i < huge.size(); ++i) {
        std::printf("%9zu KiB %12.1f %12.1f\n", huge[i].bytes >> 10, huge[i].ns, small[i].ns);
    }

    // T of n on the tree itself, each descent's visits recorded by the
    // node's place in the store. The store lays its nodes at fixed places
    // from its start (sized first, it never moves), and the first node
    // taken is the one after the root link's.
    BST tree;
    tree.reserve(static_cast<std::size_t>(n));
    seedRandom(seed);
    Date date;
    randomize(date);
    tree.insert(date);
    const TreeNode* base = tree.root() - 1;
    std::vector<std::uint32_t> places;
    const auto replay = [&](bool inserting) {
        descend(tree, base, date, [&](std::size_t place) { places.push_back(static_cast<std::uint32_t>(place)); });
        const std::size_t size = tree.size();
        inserting ? tree.insert(date) : tree.remove(date);
        if (tree.size() > size) {  // the new node, last on its descent
            std::size_t taken = 0;
            descend(tree, base, date, [&](std::size_t place) { taken = place; });
            places.push_back(static_cast<std::uint32_t>(taken) | written);
        }
    };
    for (long i = 1; i < n; ++i) {
        randomize(date);
        replay(true);
    }
    for (long i = 0; i < n; ++i) {
        randomize(date);
        replay(false);
    }
    const auto table = [&](const char* what, double operations) {
        const Charge store = charge(places, sizeof(TreeNode), huge);
        std::printf("\n%s: %.1f node visits an operation\n", what, store.visits / operations);
        std::printf("%-34s %9s %18s %18s\n", "layout", "limit, s", "beyond 1 MiB /op", "beyond 16 MiB /op");
        const auto row = [&](const char* name, double scale, const Charge& c) {
            std::printf("%-34s %9.3f %18.2f %18.2f\n", name, c.seconds * scale, c.beyond1MiB / operations,
                        c.beyond16MiB / operations);
        };
        const double scale = std::string_view(what).starts_with("E") ? 20 : 1;
        row("store: 20-byte nodes, huge pages", scale, store);
        row("heap: 48-byte chunks, 4 KiB pages", scale, charge(places, 48, small));
    };
    table(("T of " + std::to_string(n)).c_str(), 2.0 * static_cast<double>(n));

    // E of n/10: each tree cleared (the store then starts again from its
    // start), filled, its descents recorded.
    const long m = std::max(1L, n / 10);
    places.clear();
    for (int t = 0; t < 10; ++t) {
        tree.clear();
        for (long i = 0; i < m; ++i) {
            randomize(date);
            replay(true);
        }
    }
    table(("E of " + std::to_string(m) + " (10 of its 200 trees, times 20)").c_str(), 10.0 * static_cast<double>(m));
    return 0;
}
