#include "study/HeightLaw.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0, "two 64-bit limbs make one slot");

constexpr std::uint64_t one = std::uint64_t{1} << lawFractionBits;

// A size's sum has at most maxSize + 1 products of two values of at most
// 2^52 (one), so it fits in one slot of two limbs while maxSize + 1 < 2^24.
static_assert(exactLawLimit + 1 < (std::int64_t{1} << (128 - 2 * lawFractionBits)));

class Integer {
public:
    Integer() { mpz_init(value_); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    ~Integer() { mpz_clear(value_); }
    mpz_ptr get() { return value_; }

private:
    mpz_t value_;
};

}  // namespace

void sweepHeightLevels(std::int64_t maxSize,
                       const std::function<void(int h, std::span<const std::uint64_t> f)>& visit) {
    if (maxSize < 0 || maxSize > exactLawLimit) {
        throw std::invalid_argument("exact law: size out of range");
    }
    const auto size = static_cast<std::size_t>(maxSize);
    std::vector<std::uint64_t> f(size + 1, 0);
    f[0] = one;
    std::size_t last = 0;  // F(n) == 0 for n > last
    Integer packed;
    Integer square;
    for (int h = 0;; ++h) {
        visit(h, f);
        if (f[size] == one) {
            return;
        }
        // F(0..last) side by side, one value in the low limb of each slot:
        // the square's slot m is then sum_k F(k) F(m-k), with no carries
        // between slots.
        const std::size_t slots = last + 1;
        mp_limb_t* limbs = mpz_limbs_write(packed.get(), static_cast<mp_size_t>(2 * slots));
        for (std::size_t k = 0; k < slots; ++k) {
            limbs[2 * k] = f[k];
            limbs[2 * k + 1] = 0;
        }
        mpz_limbs_finish(packed.get(), static_cast<mp_size_t>(2 * slots));
        mpz_mul(square.get(), packed.get(), packed.get());

        const mp_limb_t* sums = mpz_limbs_read(square.get());
        const auto used = static_cast<std::size_t>(mpz_size(square.get()));
        const auto limb = [&](std::size_t i) { return i < used ? sums[i] : mp_limb_t{0}; };
        // F_{h+1}(n) = sum_{m = n-1} / n, and zero beyond 2 last + 1.
        const std::size_t top = std::min(size, 2 * last + 1);
        std::size_t newLast = 0;
        for (std::size_t n = 1; n <= top; ++n) {
            const std::size_t m = n - 1;
            // In units of 2^-104: a long double holds the 128 bits to 64,
            // far finer than the rounding to 2^-52 that follows.
            const long double sum = std::ldexp(static_cast<long double>(limb(2 * m + 1)), 64) +
                                    static_cast<long double>(limb(2 * m));
            f[n] = static_cast<std::uint64_t>(
                std::llround(std::ldexp(sum, -lawFractionBits) / static_cast<long double>(n)));
            newLast = f[n] != 0 ? n : newLast;
        }
        std::fill(f.begin() + static_cast<std::ptrdiff_t>(top + 1), f.end(), 0);
        last = newLast;
    }
}

std::vector<HeightLaw> exactHeightLaws(const std::vector<std::int64_t>& sizes) {
    std::vector<HeightLaw> laws(sizes.size());
    if (sizes.empty()) {
        return laws;
    }
    // E[H] = sum_h P(H > h) and E[H^2] = sum_h (2h+1) P(H > h).
    std::vector<long double> first(sizes.size(), 0.0L);
    std::vector<long double> second(sizes.size(), 0.0L);
    std::vector<std::uint64_t> below(sizes.size(), 0);  // F_{h-1}(n)
    const std::int64_t largest = *std::max_element(sizes.begin(), sizes.end());
    sweepHeightLevels(largest, [&](int h, std::span<const std::uint64_t> f) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::uint64_t value = f[static_cast<std::size_t>(sizes[i])];
            const long double above = std::ldexp(static_cast<long double>(one - value), -lawFractionBits);
            first[i] += above;
            second[i] += (2 * h + 1) * above;
            // Rounding may leave a unit less than the level before: no mass.
            const std::uint64_t added = value > below[i] ? value - below[i] : 0;
            laws[i].mass.push_back(std::ldexp(static_cast<double>(added), -lawFractionBits));
            below[i] = value;
        }
    });
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::vector<double>& mass = laws[i].mass;
        while (!mass.empty() && mass.back() == 0) {
            mass.pop_back();
        }
        const long double variance = second[i] - first[i] * first[i];
        laws[i].moments = {first[i], std::sqrt(std::max(variance, 0.0L))};
    }
    return laws;
}
