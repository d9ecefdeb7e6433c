#include "study/HeightLaw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "study/JoinedThreads.h"

namespace {

// Below this a probability no longer moves any printed figure; dropping it
// keeps each level's sums to the sizes where the law still has mass.
constexpr long double negligible = 1e-50L;

// F_{h+1}(n) for one n, from F = F_h. The two subtrees of a random tree of n
// keys are random trees of k and n-1-k keys, k uniform on 0..n-1, so
// F_{h+1}(n) = (1/n) * sum_k F(k) F(n-1-k); the sum is symmetric, so only
// half of it is formed. F is zero above `last`.
long double nextLevelAt(const std::vector<long double>& f, std::size_t n, std::size_t last) {
    const std::size_t m = n - 1;
    const std::size_t lo = m > last ? m - last : 0;
    long double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    std::size_t k = lo;
    // k < m - k: the pairs (k, m-k) below the middle.
    const std::size_t end = (m + 1) / 2;
    for (; k + 4 <= end; k += 4) {
        a0 += f[k] * f[m - k];
        a1 += f[k + 1] * f[m - k - 1];
        a2 += f[k + 2] * f[m - k - 2];
        a3 += f[k + 3] * f[m - k - 3];
    }
    for (; k < end; ++k) {
        a0 += f[k] * f[m - k];
    }
    long double sum = 2 * ((a0 + a1) + (a2 + a3));
    if (m % 2 == 0 && m / 2 <= last) {
        sum += f[m / 2] * f[m / 2];
    }
    return sum / static_cast<long double>(n);
}

// Calls visit(h, F_h) for h = 0, 1, ... with F_h(n) = P(H_n <= h) for
// n = 0..maxSize, until F_h(maxSize) is 1 to the last places.
template <typename Visit>
void sweepLevels(std::size_t maxSize, unsigned threads, Visit visit) {
    std::vector<long double> f(maxSize + 1, 0.0L);
    std::vector<long double> next(maxSize + 1);
    f[0] = 1;
    std::size_t ones = 0;  // F(n) == 1 for n <= ones
    std::size_t last = 0;  // F(n) == 0 for n > last
    threads = std::max(1U, threads);
    for (int h = 0;; ++h) {
        visit(h, f);
        // Within a few units of the last place of 1, the levels left add
        // less than 1e-17 to any moment.
        if (1 - f[maxSize] <= 4 * std::numeric_limits<long double>::epsilon()) {
            return;
        }
        // Both subtrees of size at most `ones` always fit; beyond 2*last+1
        // one of them never does.
        const std::size_t firstOpen = std::min(maxSize + 1, ones + 2);
        const std::size_t end = std::min(maxSize + 1, 2 * last + 2);
        std::fill(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(firstOpen), 1.0L);
        std::fill(next.begin() + static_cast<std::ptrdiff_t>(std::max(firstOpen, end)), next.end(), 0.0L);
        const std::size_t open = end > firstOpen ? end - firstOpen : 0;
        // Short levels are not worth a thread start.
        const unsigned stride = open < 2048 ? 1 : threads;
        auto fill = [&](unsigned offset) {
            // Interleaved sizes give every thread the same share of long sums.
            for (std::size_t n = firstOpen + offset; n < end; n += stride) {
                next[n] = nextLevelAt(f, n, last);
            }
        };
        {
            JoinedThreads workers;
            for (unsigned t = 1; t < stride; ++t) {
                workers.start(fill, t);
            }
            fill(0);
        }
        f.swap(next);
        while (ones + 1 <= maxSize && f[ones + 1] == 1) {
            ++ones;
        }
        last = end - 1;
        while (last > 0 && f[last] < negligible) {
            f[last] = 0;
            --last;
        }
    }
}

}  // namespace

std::vector<HeightMoments> exactHeightMoments(std::int64_t maxSize, unsigned threads) {
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(maxSize, 0));
    // E[H] = sum_h P(H > h) and E[H^2] = sum_h (2h+1) P(H > h).
    std::vector<long double> first(size + 1, 0.0L);
    std::vector<long double> second(size + 1, 0.0L);
    sweepLevels(size, threads, [&](int h, const std::vector<long double>& f) {
        for (std::size_t n = 0; n <= size; ++n) {
            const long double above = 1 - f[n];
            first[n] += above;
            second[n] += (2 * h + 1) * above;
        }
    });
    std::vector<HeightMoments> moments(size + 1);
    for (std::size_t n = 0; n <= size; ++n) {
        const long double variance = second[n] - first[n] * first[n];
        moments[n] = {first[n], std::sqrt(std::max(variance, 0.0L))};
    }
    return moments;
}

std::vector<long double> exactHeightDistribution(std::int64_t n) {
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    std::vector<long double> mass(size + 1, 0.0L);
    long double below = 0;
    sweepLevels(size, 1, [&](int h, const std::vector<long double>& f) {
        mass[static_cast<std::size_t>(h)] = f[size] - below;
        below = f[size];
    });
    return mass;
}
