#include "study/run/MemoryCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "study/report/Format.h"
#include "study/math/Failure.h"
#include "study/sampling/Keys.h"

namespace study {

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

// What one key of the passes' arrays costs.
std::int64_t bytesPerPassKey(Keys keys) {
    switch (keys) {
        case Keys::Dates:
            return bytesPerDatePassKey;
        case Keys::Permutation:
            return bytesPerPermutationPassKey;
    }
    return 0;
}

// The most keys a tree of `size` draws holds: no tree of dates holds more
// than the distinct dates there are.
std::int64_t treeKeys(Keys keys, std::int64_t size) {
    switch (keys) {
        case Keys::Dates:
            return std::min(size, distinctRandomDates());
        case Keys::Permutation:
            return size;
    }
    return 0;
}

// What the sizes need, in bytes.
double bytesNeeded(const Sampling& sampling, double workers) {
    const std::int64_t largest = sampling.sizes.back();
    const double built = sampling.verifyEveryTree ? workers : 1;
    switch (sampling.method) {
        case Method::Split: {
            // A split tree holds only the path being explored, a few kilobytes;
            // a tree checked against the BST holds its pre-order and its nodes.
            const auto checked = static_cast<double>(std::min(largest, splitCheckLimit));
            return built * checked * (sizeof(std::int64_t) + bytesPerNode);
        }
        case Method::Passes:
            // Each worker holds the passes' arrays for one tree at a time; a
            // tree is built by insertion for the first tree of a size (every
            // tree with --verify, or of the sizes whose cost is measured).
            return workers * static_cast<double>(largest) * static_cast<double>(bytesPerPassKey(sampling.keys)) +
                   built * (static_cast<double>(largest) * sizeof(Date) +  // its draws, its nodes
                            static_cast<double>(treeKeys(sampling.keys, largest)) * bytesPerNode);
    }
    return 0;
}

}  // namespace

void checkMemory(const MeasurementPlan& plan, int ranksOnHost) {
    const Sampling& sampling = plan.sampling;
    const std::int64_t largest = sampling.sizes.back();
    const std::int64_t workers = plan.shareWorkers();
    const double needed = bytesNeeded(sampling, static_cast<double>(workers)) * ranksOnHost;
    const std::int64_t available = physicalMemory();
    if (available > 0 && needed > static_cast<double>(available)) {
        const std::string threads = plural(workers, "thread");
        fail("size " + std::to_string(largest) + " needs about " + gigabytes(needed) + " with " +
             (ranksOnHost > 1 ? std::to_string(ranksOnHost) + " ranks of " + threads + " on this host" : threads) +
             (sampling.verifyEveryTree ? " and --verify" : "") + ", more than the " +
             gigabytes(static_cast<double>(available)) + " of memory here");
    }
}

}  // namespace study
