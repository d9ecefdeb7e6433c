#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dates/Date.h"
#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace study {

// The keys a random tree is built from, and the seed that fixes each tree.

// What a tree of size n is built from.
enum class Keys {
    Dates,        // n dates drawn as randomize draws them; a repeated one is dropped
    Permutation,  // the keys 1..n inserted in a uniformly random order
};

// splitmix64's finaliser: nearby inputs give unrelated outputs. The trees'
// seeds and the splits of SplitHeights are drawn with it.
std::uint64_t mix64(std::uint64_t x);

// The seed of tree `tree` of size `size` in a run seeded `runSeed`. Rows do
// not share trees: tree i of one size is not a prefix of tree i of another.
std::uint64_t treeSeed(std::uint64_t runSeed, std::int64_t size, std::int64_t tree);

// Number of distinct dates randomize can draw: no tree holds more.
std::int64_t distinctRandomDates();

// The keys of one tree in insertion order, drawn from `engine`.
void drawKeys(Keys keys, std::int64_t size, RandomEngine& engine, std::vector<Date>& out);

// Key k of a permutation as the tree holds it: a date of its own, in key order.
Date keyDate(std::int64_t key);

// Inserts the keys into `tree` one after the other, as the programs build
// their trees (a repeated one dropped): the tree every faster height is
// held to. Keys of a permutation stand as keyDate(k).
void buildTree(BST& tree, std::span<const Date> keys);
void buildTree(BST& tree, std::span<const std::int64_t> keys);

// The keys 1..size in a uniformly random order (Fisher-Yates), drawn as
// drawKeys draws them in permutation mode.
void randomOrder(std::int64_t size, RandomEngine& engine, std::vector<std::uint32_t>& out);

}  // namespace study
