#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "study/math/HeightLaw.h"
#include "study/math/SweepCost.h"

namespace study {

namespace {

constexpr std::uint64_t one = std::uint64_t{1} << lawFractionBits;

// The sizes a level of the sweep works on, read off its F.
SweepWindow windowOf(std::span<const std::uint64_t> f) {
    std::size_t lo = 0;
    while (lo < f.size() && f[lo] == one) {
        ++lo;
    }
    std::size_t last = f.size() - 1;
    while (last > 0 && f[last] == 0) {
        --last;
    }
    return {static_cast<double>(lo), static_cast<double>(last)};
}

// The foreseen sweep against real ones: as many levels, within two, and the
// work of their real windows, within 20% (the fit's spread over the sizes
// it was fitted to is about 15%).
TEST(SweepCost, ForeseesTheLevelsAndTheWorkOfRealSweeps) {
    for (const std::int64_t size : {1'000, 30'000}) {
        std::vector<SweepWindow> real;
        sweepHeightLevels(size, [&](int, std::span<const std::uint64_t> f) { real.push_back(windowOf(f)); });
        const std::vector<double> foreseen = foreseenSweepSeconds(size);
        EXPECT_NEAR(static_cast<double>(foreseen.size()), static_cast<double>(real.size()), 2) << "size " << size;
        double work = 0;
        for (std::size_t h = 0; h + 1 < real.size(); ++h) {
            work += stepSeconds(real[h], size);
        }
        EXPECT_NEAR(foreseen.back() / work, 1, 0.2) << "size " << size;
        for (std::size_t h = 1; h < foreseen.size(); ++h) {
            EXPECT_GT(foreseen[h], foreseen[h - 1]) << "size " << size << ", level " << h;
        }
    }
}

TEST(SweepCost, ASweepOfNoKeysVisitsOneLevel) {
    EXPECT_EQ(foreseenSweepSeconds(0), std::vector<double>{0});
}

}  // namespace

}  // namespace study
