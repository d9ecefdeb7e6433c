#include "study/sampling/Keys.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace study {

std::uint64_t mix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

namespace {

// Uniform on 0..range-1 from the engine's whole 64-bit output: the high word
// of output * range (Lemire), formed from 32-bit halves. Its bias, below
// range / 2^64, is far below anything a height can show; the standard
// distributions would differ between standard libraries.
std::uint64_t below(RandomEngine& engine, std::uint64_t range) {
    const std::uint64_t x = engine();
    const std::uint64_t high = (x >> 32) * range + (((x & 0xffffffffU) * range) >> 32);
    return high >> 32;
}

}  // namespace

std::uint64_t treeSeed(std::uint64_t runSeed, std::int64_t size, std::int64_t tree) {
    return mix64(mix64(mix64(runSeed) ^ static_cast<std::uint64_t>(size)) ^ static_cast<std::uint64_t>(tree));
}

std::int64_t distinctRandomDates() {
    // Years 0..32767, every day of every month.
    std::int64_t days = 0;
    for (std::int32_t year = 0; year <= 32767; ++year) {
        days += isLeapYear(year) ? 366 : 365;
    }
    return days;
}

void drawKeys(Keys keys, std::int64_t size, RandomEngine& engine, std::vector<Date>& out) {
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    switch (keys) {
        case Keys::Dates:
            for (Date& date : out) {
                randomize(date, engine);
            }
            return;
        case Keys::Permutation: {
            std::vector<std::uint32_t> order;
            randomOrder(size, engine, order);
            std::transform(order.begin(), order.end(), out.begin(), keyDate);
            return;
        }
    }
}

Date keyDate(std::int64_t key) {
    return Date{static_cast<std::int32_t>(key), 1, 1};
}

void buildTree(BST& tree, std::span<const Date> keys) {
    for (const Date& key : keys) {
        tree.insert(key);
    }
}

void buildTree(BST& tree, std::span<const std::int64_t> keys) {
    for (const std::int64_t key : keys) {
        tree.insert(keyDate(key));
    }
}

void randomOrder(std::int64_t size, RandomEngine& engine, std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    std::iota(out.begin(), out.end(), std::uint32_t{1});
    for (std::size_t i = out.size(); i > 1; --i) {
        std::swap(out[i - 1], out[below(engine, i)]);
    }
}

}  // namespace study
