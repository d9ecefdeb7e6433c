/*
 * Reduces height counts and cost sums, both indexed by height, to the figures of the report's
 * rows. summarizeRows makes a row for each size, adds cost figures up to the cost limit, and only
 * then sets the exponents, which compare a row with the cost row before it. Sums and means are
 * kept in long double or 128-bit integers and narrowed to double at the end.
 */
#include "study/report/Rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "study/math/Asymptote.h"

namespace study {

CostFigures summarizeCosts(const HeightCounts& counts, const CostSums& sums, double exact) {
    CostFigures figures;
    figures.exact = exact;
    UInt128 total = 0;
    UInt128 squares = 0;
    std::int64_t trees = 0;
    for (std::size_t h = 0; h < sums.evaluations.size(); ++h) {
        total += sums.evaluations[h];
        squares += sums.squares[h];
    }
    for (const std::int64_t c : counts) {
        trees += c;
    }
    // Without trees only the exact cost is set; the divisions below would have a zero divisor.
    if (trees == 0) {
        return figures;
    }
    const auto n = static_cast<long double>(trees);
    const long double mean = static_cast<long double>(total) / n;
    figures.mean = static_cast<double>(mean);
    if (trees > 1) {
        // For costs 1, 2, 3 this is (14 - 3 * 4) / 2 = 1. Rounding can take the difference of two
        // nearly equal terms just below 0, where the root would be NaN, hence the max.
        const long double variance =
            std::max(0.0L, (static_cast<long double>(squares) - n * mean * mean) / (n - 1));
        figures.se = static_cast<double>(std::sqrt(variance / n));
    }
    // The tallest 1% (at least one tree), from the top height down; of the
    // height where the 1% ends, the share of its trees needed, at that
    // height's mean cost.
    long double wanted = std::max(1.0L, std::ceil(n / 100));
    long double top = 0;
    for (std::size_t h = std::min(counts.size(), sums.evaluations.size()); h-- > 0 && wanted > 0;) {
        if (counts[h] == 0) {
            continue;
        }
        // With 250 trees 3 are wanted: if the top height has 1 tree and the next has 4, all of the
        // first's evaluations count and 2/4 of the second's.
        const long double taken = std::min(wanted, static_cast<long double>(counts[h]));
        top += static_cast<long double>(sums.evaluations[h]) * taken / static_cast<long double>(counts[h]);
        wanted -= taken;
    }
    figures.topShare = total > 0 ? static_cast<double>(top / static_cast<long double>(total)) : 0;
    return figures;
}

void addCostExponents(std::vector<Row>& rows) {
    const Row* before = nullptr;
    for (Row& row : rows) {
        if (!row.cost) {
            continue;
        }
        // A doubled size at four times the cost gives ln 4 / ln 2 = 2. The first cost row has none
        // before it and keeps its NaN.
        if (before != nullptr && before->cost->exact > 0 && row.cost->exact > 0) {
            row.cost->exponent = std::log(row.cost->exact / before->cost->exact) /
                                 std::log(static_cast<double>(row.size) / static_cast<double>(before->size));
        }
        before = &row;
    }
}

namespace {

// Trees, mean, sd, min and max of the heights counted, and the shares
// within 2 and 3 sd; returns the mean before it is rounded to a double.
long double addSpread(Row& row, const HeightCounts& counts) {
    long double sum = 0;
    bool seen = false;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        if (counts[h] == 0) {
            continue;
        }
        row.trees += counts[h];
        sum += static_cast<long double>(counts[h]) * static_cast<long double>(h);
        // Heights are visited in ascending order, so the last one counted is the maximum and the
        // first the minimum.
        row.max = static_cast<int>(h);
        if (!seen) {
            row.min = static_cast<int>(h);
            seen = true;
        }
    }
    if (row.trees == 0) {
        return 0;
    }
    const auto trees = static_cast<long double>(row.trees);
    const long double mean = sum / trees;
    long double squares = 0;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = static_cast<long double>(h) - mean;
        squares += static_cast<long double>(counts[h]) * d * d;
    }
    // The sd divides by the trees, the standard error below by one less. Two trees of height 3 and
    // two of height 5 have mean 4 and squares 4: sd 1, se sqrt(4 / 3 / 4) = 0.577.
    const long double sd = std::sqrt(squares / trees);
    std::int64_t in2 = 0;
    std::int64_t in3 = 0;
    for (std::size_t h = 0; h < counts.size(); ++h) {
        const long double d = std::fabs(static_cast<long double>(h) - mean);
        // The bounds are inclusive, so when all trees have one height, and sd is 0, they still
        // count as within.
        in2 += d <= 2 * sd ? counts[h] : 0;
        in3 += d <= 3 * sd ? counts[h] : 0;
    }
    row.mean = static_cast<double>(mean);
    row.sd = static_cast<double>(sd);
    row.within2 = static_cast<double>(in2 / trees);
    row.within3 = static_cast<double>(in3 / trees);
    row.se = row.trees > 1 ? static_cast<double>(std::sqrt(squares / (trees - 1) / trees))
                           : std::numeric_limits<double>::quiet_NaN();
    return mean;
}

// z of the measured mean against the exact law's.
double zScore(long double mean, std::int64_t trees, const HeightMoments& exact) {
    // An exact sd of 2 over 100 trees gives an error of 0.2, so a mean 0.3 too high has z = 1.5.
    const long double error = exact.sd / std::sqrt(static_cast<long double>(trees));
    const long double off = mean - exact.mean;
    // Sizes 1 and 2 have one height only: no spread to measure against.
    return static_cast<double>(error > 0    ? off / error
                               : off == 0 ? 0.0L
                                          : std::copysign(std::numeric_limits<long double>::infinity(), off));
}

}  // namespace

Row summarizeRow(std::int64_t size, const HeightCounts& counts, const HeightLaw* law) {
    Row row;
    row.size = size;
    if (law != nullptr) {
        row.exact = law->moments;
        row.fit = chiSquareTest(counts, law->mass);
    }
    row.asymptote = heightAsymptote(size);
    // The unrounded mean goes on to zScore, while the row keeps it as a double.
    const long double mean = addSpread(row, counts);
    row.offset = row.trees > 0 ? row.mean - row.asymptote : std::numeric_limits<double>::quiet_NaN();
    if (row.trees > 0 && row.exact) {
        row.z = zScore(mean, row.trees, *row.exact);
    }
    return row;
}

std::vector<Row> summarizeRows(const std::vector<std::int64_t>& sizes, const Measurement& measurement,
                               const HeightLawTable& laws, std::optional<std::int64_t> costUpTo,
                               const std::vector<double>& exactCosts) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        rows.push_back(summarizeRow(sizes[i], measurement.counts[i], laws.at(sizes[i])));
        // costs and exactCosts are read only under this condition, so they need entries only for
        // sizes within the limit.
        if (costUpTo && sizes[i] <= *costUpTo) {
            rows.back().cost = summarizeCosts(measurement.counts[i], measurement.costs[i],
                                              exactCosts[static_cast<std::size_t>(sizes[i])]);
        }
    }
    addCostExponents(rows);
    return rows;
}

}  // namespace study
