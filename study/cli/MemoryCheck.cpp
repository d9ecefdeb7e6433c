#include "study/cli/MemoryCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "study/cli/Failure.h"
#include "study/report/Format.h"
#include "study/sampling/Keys.h"

namespace {

// What one stored date costs: the node and its allocator chunk.
constexpr std::int64_t bytesPerNode = 48;
// The passes' arrays: a slot of 8 bytes and the radix sort's second one for
// dates, or a 4-byte place in the shuffled order for a permutation.
constexpr std::int64_t bytesPerDatePassKey = 16;
constexpr std::int64_t bytesPerPermutationPassKey = 12;

std::int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

std::string gigabytes(double bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f GB", bytes / 1e9);
    return buffer;
}

// What the sizes need, in bytes.
double bytesNeeded(const Settings& settings, double workers) {
    const std::int64_t largest = settings.sizes.back();
    const double built = settings.verify ? workers : 1;
    if (settings.method == Method::Split) {
        // A split tree holds only the path being explored, a few kilobytes;
        // a tree checked against the BST holds its pre-order and its nodes.
        const auto checked = static_cast<double>(std::min(largest, splitCheckLimit));
        return built * checked * (sizeof(std::int64_t) + bytesPerNode);
    }
    // Each worker holds the passes' arrays for one tree at a time; a tree
    // is built by insertion for the first tree of a size (every tree with
    // --verify, or of the sizes whose cost is measured), and no tree of
    // dates holds more than the distinct dates there are.
    const auto treeKeys = static_cast<double>(
        settings.keys == Keys::Dates ? std::min(largest, distinctRandomDates()) : largest);
    return workers * static_cast<double>(largest) *
               static_cast<double>(settings.keys == Keys::Dates ? bytesPerDatePassKey : bytesPerPermutationPassKey) +
           built * (static_cast<double>(largest) * sizeof(Date) + treeKeys * bytesPerNode);  // its draws, its nodes
}

}  // namespace

void checkMemory(const Settings& settings, int ranksOnHost) {
    const std::int64_t largest = settings.sizes.back();
    const auto tasks = static_cast<double>(settings.sizes.size()) * static_cast<double>(settings.trees);
    const double workers = std::min(static_cast<double>(settings.threads), tasks);
    const double needed = bytesNeeded(settings, workers) * ranksOnHost;
    const std::int64_t available = physicalMemory();
    if (available > 0 && needed > static_cast<double>(available)) {
        const std::string threads = plural(static_cast<std::int64_t>(workers), "thread");
        fail("size " + std::to_string(largest) + " needs about " + gigabytes(needed) + " with " +
             (ranksOnHost > 1 ? std::to_string(ranksOnHost) + " ranks of " + threads + " on this host" : threads) +
             (settings.verify ? " and --verify" : "") + ", more than the " +
             gigabytes(static_cast<double>(available)) + " of memory here");
    }
}
