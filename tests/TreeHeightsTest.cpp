#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "study/sampling/Keys.h"
#include "study/sampling/TreeHeights.h"
#include "tree/BST.h"

namespace study {

namespace {

int builtHeight(const std::vector<Date>& keys) {
    BST tree;
    for (const Date& key : keys) {
        tree.insert(key);
    }
    return tree.height();
}

// The passes on the draws of drawKeys give BST::height of the tree those
// draws build, for many trees of each size, in both key models.
TEST(TreeHeights, SameHeightAsTheTreeBuiltFromTheSameDraws) {
    HeightPasses passes;
    std::vector<Date> drawn;
    for (const Keys keys : {Keys::Dates, Keys::Permutation}) {
        for (const std::int64_t size : {0, 1, 2, 3, 5, 10, 64, 1000, 20000}) {
            const int trees = size <= 64 ? 300 : 20;
            for (int t = 0; t < trees; ++t) {
                const std::uint64_t seed = treeSeed(4, size, t);
                RandomEngine engine(seed);
                const int fromPasses = passes.height(keys, size, engine);
                engine.seed(seed);
                drawKeys(keys, size, engine, drawn);
                ASSERT_EQ(fromPasses, builtHeight(drawn))
                    << (keys == Keys::Dates ? "dates" : "permutation") << ", size " << size << ", tree " << t;
            }
        }
    }
}

// Draws of chosen keys: each draw's key is a date of its own, equal keys
// equal dates.
int passesHeight(const std::vector<std::uint32_t>& keys) {
    std::vector<std::uint64_t> slots;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        slots.push_back((std::uint64_t{keys[i]} << 32) | i);
    }
    std::vector<std::uint32_t> stack;
    return heightFromDraws(slots, stack);
}

int treeHeight(const std::vector<std::uint32_t>& keys) {
    std::vector<Date> dates;
    for (const std::uint32_t key : keys) {
        dates.push_back(Date{static_cast<std::int32_t>(key), 1, 1});
    }
    return builtHeight(dates);
}

TEST(TreeHeights, ChainsRepeatsAndEqualKeys) {
    std::vector<std::uint32_t> ascending(30000);
    std::iota(ascending.begin(), ascending.end(), 0u);
    std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::uint32_t> zigzag;  // 0, 999, 1, 998, ...: a chain that turns at every node
    for (std::uint32_t i = 0; i < 500; ++i) {
        zigzag.push_back(i);
        zigzag.push_back(999 - i);
    }
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keys;
        int height;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one", {7}, 1},
        {"two ascending", {1, 2}, 2},
        {"two descending", {2, 1}, 2},
        {"the same key twice", {5, 5}, 1},
        {"all equal", std::vector<std::uint32_t>(1000, 42), 1},
        {"repeats kept at their first draw", {5, 3, 8, 3, 5, 9, 8, 10}, 4},
        {"a repeat of the root between", {2, 1, 2, 3, 2, 4}, 3},
        // Kept at its last draw, the repeated 2 would come after 3 and 1: height 3.
        {"a repeat dropped, not moved to its last draw", {2, 3, 1, 2}, 2},
        {"ascending", ascending, 30000},
        {"descending", descending, 30000},
        {"zigzag", zigzag, 1000},
        {"the largest years", {0x7fffffff, 0, 0x7ffffffe, 1}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passesHeight(c.keys), c.height) << c.name;
        EXPECT_EQ(treeHeight(c.keys), c.height) << c.name;
    }
}

}  // namespace

}  // namespace study
