#include "study/math/HeightLaw.h"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <utility>

#include "study/math/Failure.h"
#include "study/math/Wide.h"

namespace study {

namespace {

static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0, "limbs of 64 bits, all of them value");
static_assert(std::endian::native == std::endian::little, "slots are laid into the limbs byte by byte");

constexpr std::uint64_t one = std::uint64_t{1} << lawFractionBits;
constexpr long double unit = 1.0L / static_cast<long double>(one);  // exact: a power of two

// A size's sum has at most maxSize + 1 products of two values of at most
// one, so it fits in 128 bits while maxSize + 1 < 2^(128 - 2 fraction bits).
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

// Bytes a slot needs to hold a sum of `terms` products without carrying
// into the next: 2 * lawFractionBits + bits(terms).
std::size_t slotBytes(std::size_t terms) {
    const auto bits = 2 * lawFractionBits + static_cast<int>(std::bit_width(terms));
    return static_cast<std::size_t>((bits + 7) / 8);
}

// The self-convolution of G, exact, by one GMP squaring: G laid side by side
// with one value in the low bytes of each slot, the slots just wide enough
// for a sum of products, so that the square's slot i is (G*G)(i), with no
// carries between slots (Kronecker substitution).
class PackedSquare {
public:
    void square(std::span<const std::uint64_t> g) {
        slots_ = g.size();
        width_ = slotBytes(slots_);
        sums_ = nullptr;
        sumBytes_ = 0;
        if (slots_ == 0) {
            return;
        }
        const std::size_t limbs = (width_ * slots_ + 7) / 8;
        mp_limb_t* out = mpz_limbs_write(packed_.get(), static_cast<mp_size_t>(limbs));
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        std::memset(bytes, 0, limbs * 8);
        for (std::size_t k = 0; k < slots_; ++k) {
            std::memcpy(bytes + width_ * k, &g[k], sizeof(std::uint64_t));
        }
        mpz_limbs_finish(packed_.get(), static_cast<mp_size_t>(limbs));
        mpz_mul(square_.get(), packed_.get(), packed_.get());
        sums_ = reinterpret_cast<const unsigned char*>(mpz_limbs_read(square_.get()));
        sumBytes_ = 8 * static_cast<std::size_t>(mpz_size(square_.get()));
    }

    // (G*G)(i); zero past the last sum.
    UInt128 at(std::size_t i) const {
        if (i + 1 >= 2 * slots_) {
            return 0;
        }
        const std::size_t from = width_ * i;
        std::uint64_t half[2] = {0, 0};
        if (from + 16 <= sumBytes_) {
            std::memcpy(half, sums_ + from, 16);
        } else if (from < sumBytes_) {  // the square's last limbs: no bytes beyond them
            std::memcpy(half, sums_ + from, sumBytes_ - from);
        }
        const UInt128 mask = width_ >= 16 ? ~UInt128{0} : (UInt128{1} << (8 * width_)) - 1;
        return ((UInt128{half[1]} << 64) | half[0]) & mask;
    }

private:
    Integer packed_;
    Integer square_;
    std::size_t slots_ = 0;
    std::size_t width_ = 0;
    const unsigned char* sums_ = nullptr;
    std::size_t sumBytes_ = 0;
};

// One level of the sweep: F is exactly one below `lo` and zero above `last`.
struct Level {
    std::vector<std::uint64_t> f;
    std::size_t lo = 0;
    std::size_t last = 0;
};

std::size_t firstBelowOne(const std::vector<std::uint64_t>& f, std::size_t last) {
    std::size_t lo = 0;
    while (lo <= last && f[lo] == one) {
        ++lo;
    }
    return lo;
}

// F = 1 on [0, lo) plus G on [lo, last]. Then
// sum_k F(k) F(m-k) = ones(m) + 2 cross(m) + (G*G)(m), where ones(m) counts
// the pairs both below lo and cross(m) sums G over the j = m-k that pair
// with a k below lo; only G*G needs the product. G*G at m needs G up to
// m - lo only, and m runs to size - 1.
void squareBelowOne(const Level& level, std::size_t size, PackedSquare& square) {
    const std::size_t lo = level.lo;
    const std::size_t squaredTo = std::min(level.last, size >= 1 + lo ? size - 1 - lo : 0);
    const std::size_t slots = squaredTo + 1 > lo ? squaredTo + 1 - lo : 0;
    square.square(std::span(level.f).subspan(lo, slots));
}

// n F_{h+1}(n) = sum_{m = n-1}, rounded to the nearest unit, into `next`
// (zero beyond 2 last + 1); returns the last size where it is not zero.
std::size_t nextLevel(const Level& level, std::size_t size, const PackedSquare& square,
                      std::vector<std::uint64_t>& next) {
    const std::vector<std::uint64_t>& f = level.f;
    const std::size_t lo = level.lo;
    const std::size_t last = level.last;
    const std::size_t top = std::min(size, 2 * last + 1);
    std::size_t newLast = 0;
    // The G values of the window [max(lo, m-lo+1), min(last, m)], both
    // ends moving up with m.
    UInt128 window = 0;
    std::size_t from = lo;  // window = sum of G over [from, to)
    std::size_t to = lo;
    next[0] = one;
    for (std::size_t n = 1; n <= top; ++n) {
        const std::size_t m = n - 1;
        for (; to <= std::min(last, m); ++to) {
            window += f[to];
        }
        for (; from < to && from + lo < m + 1; ++from) {
            window -= f[from];
        }
        const std::size_t pairsFrom = m + 1 > lo ? m + 1 - lo : 0;
        const std::size_t pairsTo = std::min(m, lo == 0 ? 0 : lo - 1);
        const UInt128 ones = lo > 0 && pairsFrom <= pairsTo ? UInt128{pairsTo - pairsFrom + 1} : 0;
        const UInt128 squared = m >= 2 * lo ? square.at(m - 2 * lo) : 0;
        const UInt128 sum = (ones << (2 * lawFractionBits)) + ((window << lawFractionBits) << 1) + squared;
        // In units of 2^-(2 lawFractionBits): a long double holds the exact
        // sum to 64 bits, far finer than the rounding that follows. The
        // quotient is not negative: adding a half and truncating rounds it.
        // Both halves convert exactly; their sum rounds once, as a
        // conversion of the whole would (and far faster).
        const long double exact = static_cast<long double>(static_cast<std::uint64_t>(sum >> 64)) * 0x1p64L +
                                  static_cast<long double>(static_cast<std::uint64_t>(sum));
        next[n] = static_cast<std::uint64_t>(exact * unit / static_cast<long double>(n) + 0.5L);
        newLast = next[n] != 0 ? n : newLast;
    }
    std::fill(next.begin() + static_cast<std::ptrdiff_t>(top + 1), next.end(), 0);
    return newLast;
}

}  // namespace

void sweepHeightLevels(std::int64_t maxSize,
                       const std::function<void(int h, std::span<const std::uint64_t> f)>& visit) {
    if (maxSize < 0 || maxSize > exactLawLimit) {
        fail("exact law: size out of range");
    }
    const auto size = static_cast<std::size_t>(maxSize);
    Level level{std::vector<std::uint64_t>(size + 1, 0), 0, 0};
    level.f[0] = one;
    std::vector<std::uint64_t> next(size + 1, 0);
    PackedSquare square;
    for (int h = 0;; ++h) {
        visit(h, level.f);
        if (level.f[size] == one) {
            return;
        }
        // No tree of n keys is taller than n: F_h(n) is exactly one for
        // h >= n, so a sweep still open past maxSize levels is broken.
        if (static_cast<std::size_t>(h) > size) {
            fail("exact law: P(H_n <= n) is not 1");
        }
        level.lo = firstBelowOne(level.f, level.last);
        squareBelowOne(level, size, square);
        const std::size_t last = nextLevel(level, size, square, next);
        level.f.swap(next);
        level.last = last;
    }
}

std::vector<HeightLaw> exactHeightLaws(const std::vector<std::int64_t>& sizes, const LevelVisited& visited) {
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
        if (visited) {
            visited(h);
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

const HeightLaw* HeightLawTable::at(std::int64_t n) const {
    const auto found = std::lower_bound(sizes.begin(), sizes.end(), n);
    return found != sizes.end() && *found == n ? &laws[static_cast<std::size_t>(found - sizes.begin())] : nullptr;
}

HeightLawTable exactHeightLawTable(std::vector<std::int64_t> sizes, const LevelVisited& visited) {
    std::vector<HeightLaw> laws = exactHeightLaws(sizes, visited);
    return {std::move(sizes), std::move(laws)};
}

}  // namespace study
