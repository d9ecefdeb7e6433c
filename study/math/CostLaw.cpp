#include "study/math/CostLaw.h"

#include <algorithm>
#include <cmath>

#include "study/math/Failure.h"

namespace study {

// A subtree T of n keys costs e(T): 1 when empty, else
// 1 + e(L) + e(R) + e(the taller of L and R, R on a tie). The whole tree
// costs e(L) + e(R) of its root's subtrees. Level by level in h, with
//   F_h(n) = P(H_n <= h),  B_h(n) = E[e(T_n) 1{H_n <= h}],
//   A_h = B_h - B_{h-1}    (E[e 1{H = h}]; F_-1 = B_-1 = 0),
// and the root's rank uniform with independent subtrees of k and n-1-k keys:
//   n F_h(n) = (F_{h-1} * F_{h-1})(n-1)
//   n B_h(n) = (F_{h-1} * F_{h-1})(n-1) + 2 (B_{h-1} * F_{h-1})(n-1) + D_h(n)
//   D_h(n)   = D_{h-1}(n) + (A_{h-1} * (F_{h-2} + F_{h-1}))(n-1)
// where * is convolution and D_h carries the second evaluation of the
// taller side: the left one at height a costs A_a(k) P(H_R <= a-1), the
// right one at height b costs A_b(j) P(H_L <= b). F_h(0) = B_h(0) = 1.
// Then E[e_n] = lim B_h(n) and E[C_n] = (2/n) sum_{k<n} E[e_k].

namespace {

// The three sums of one size, over k = from..to (outside it a factor is
// zero), with the second factor of each stored reversed (yr[i] = y[last-i])
// so that every operand runs forward and the loop vectorises.
struct Sums {
    double ff = 0;  // sum F(k) F(m-k)
    double bf = 0;  // sum B(k) F(m-k)
    double ag = 0;  // sum A(k) G(m-k)
};

void reverseInto(const std::vector<double>& from, std::vector<double>& to) {
    to.assign(from.rbegin(), from.rend());
}

// The sweep's state: levels h-1 and h-2 of F and B, the next level, and D.
struct Levels {
    explicit Levels(std::size_t width)
        : f(width, 0), b(width, 0), fBefore(width, 0), bBefore(width, 0), nextF(width), nextB(width), a(width),
          d(width, 0) {
        f[0] = 1;  // level 0: only the empty tree, of cost 1
        b[0] = 1;
    }

    std::vector<double> f, b;              // level h-1
    std::vector<double> fBefore, bBefore;  // level h-2
    std::vector<double> nextF, nextB, a;
    std::vector<double> d;
    std::vector<double> fReversed, levelsReversed;
};

// The sums of size m + 1 over k = from..to.
Sums sumsAt(const Levels& l, std::size_t m, std::size_t from, std::size_t to) {
    Sums sums;
    if (from > to) {
        return sums;
    }
    const std::size_t shift = l.fReversed.size() - 1 - m;
    const double* fk = l.f.data();
    const double* bk = l.b.data();
    const double* ak = l.a.data();
    const double* fj = l.fReversed.data() + shift;
    const double* gj = l.levelsReversed.data() + shift;
    double ff = 0, bf = 0, ag = 0;
#pragma omp simd reduction(+ : ff, bf, ag)
    for (std::size_t k = from; k <= to; ++k) {
        ff += fk[k] * fj[k];
        bf += bk[k] * fj[k];
        ag += ak[k] * gj[k];
    }
    sums.ff = ff;
    sums.bf = bf;
    sums.ag = ag;
    return sums;
}

// Level h from the two before it, for sizes up to `size`; returns the
// largest step A_h / B_h over the sizes.
double nextLevel(Levels& l, int h, std::size_t size) {
    const std::size_t width = size + 1;
    for (std::size_t i = 0; i < width; ++i) {
        l.a[i] = l.b[i] - l.bBefore[i];
        l.fBefore[i] += l.f[i];  // now F_{h-2} + F_{h-1}
    }
    reverseInto(l.f, l.fReversed);
    reverseInto(l.fBefore, l.levelsReversed);
    // F_{h-1} is zero from 2^(h-1) keys on, so level h from 2^h on.
    const std::size_t top = h >= 62 ? size : std::min(size, (std::size_t{1} << h) - 1);
    const std::size_t below = h >= 62 ? size : std::min(size, (std::size_t{1} << (h - 1)) - 1);
    double largestStep = 0;
    l.nextF[0] = 1;
    l.nextB[0] = 1;
    for (std::size_t n = 1; n <= top; ++n) {
        const std::size_t m = n - 1;
        // Level h-1 is zero above `below`.
        const Sums sums =
            sumsAt(l, m, m > below ? m - below : 0, std::min(m, below));
        l.d[n] += sums.ag;
        l.nextF[n] = sums.ff / static_cast<double>(n);
        l.nextB[n] = (sums.ff + 2 * sums.bf + l.d[n]) / static_cast<double>(n);
        largestStep = std::max(largestStep, (l.nextB[n] - l.b[n]) / l.nextB[n]);
    }
    std::fill(l.nextF.begin() + static_cast<std::ptrdiff_t>(top + 1), l.nextF.end(), 0);
    std::fill(l.nextB.begin() + static_cast<std::ptrdiff_t>(top + 1), l.nextB.end(), 0);
    l.fBefore.swap(l.f);  // level h-1; f's old sum is overwritten next level
    l.f.swap(l.nextF);
    l.bBefore.swap(l.b);
    l.b.swap(l.nextB);
    return largestStep;
}

}  // namespace

std::vector<double> expectedCosts(std::int64_t maxSize, const std::function<void(int h)>& visited) {
    if (maxSize < 0 || maxSize > costLawLimit) {
        fail("cost law: size out of range");
    }
    const auto size = static_cast<std::size_t>(maxSize);
    Levels levels(size + 1);
    for (int h = 1;; ++h) {
        const double largestStep = nextLevel(levels, h, size);
        if (visited) {
            visited(h);
        }
        const bool complete = h >= 62 || (std::size_t{1} << h) - 1 >= size;  // level h reaches every size
        // A tree of height h costs at most (3^(h+1) - 1) / 2, and P(H_n > h)
        // falls faster than 3^h grows once h is past the bulk of the law: so
        // when the last step was within rounding everywhere and most of the
        // largest size's mass is in, the levels left add nothing. No tree
        // of n keys is taller than n, so level n + 1 is exact in any case.
        if ((complete && levels.f[size] > 0.5 && largestStep < 1e-15) || static_cast<std::size_t>(h) > size) {
            break;
        }
    }
    std::vector<double> costs(size + 1, 0);
    double sum = 0;  // of E[e_k] for k < n
    for (std::size_t n = 1; n <= size; ++n) {
        sum += levels.b[n - 1];
        costs[n] = 2 * sum / static_cast<double>(n);
    }
    return costs;
}

}  // namespace study
