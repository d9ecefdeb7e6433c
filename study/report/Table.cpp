/*
 * Prints the measured rows as an aligned text table or as CSV. Both writers first scan the whole
 * list for cost figures, since the header and every row must agree on whether the cost columns
 * exist. Each row is then written left to right in header order, and a missing group of figures
 * before the last column is filled with blanks or bare commas so that later columns stay in place.
 * Nothing is kept between calls.
 */
#include "study/report/Table.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "study/math/HeightLaw.h"
#include "study/report/Format.h"
#include "study/sampling/ModelNames.h"

namespace study {

namespace {

// One row with cost figures widens the output for all rows; an empty list gives false.
bool anyCost(const std::vector<Row>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.cost.has_value(); });
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<Row>& rows) {
    const bool withCost = anyCost(rows);
    out << format("%13s %7s %9s %7s %4s %4s %10s %9s %7s %8s %3s %6s %6s %6s %9s %7s %7s", "n", "trees", "mean",
                  "sd", "min", "max", "E[H_n]", "sd[H_n]", "z", "chi2", "df", "p", "in2sd", "in3sd", "asymptote", "se",
                  "offset");
    if (withCost) {
        out << format(" %12s %10s %12s %6s %6s %8s", "cost", "cost_se", "E[C_n]", "ratio", "top1%", "exponent");
    }
    out << '\n';
    for (const Row& row : rows) {
        out << format("%13lld %7lld %9.4f %7.4f %4d %4d ", static_cast<long long>(row.size),
                      static_cast<long long>(row.trees), row.mean, row.sd, row.min, row.max);
        // Each branch writes 29 characters: 10 + 9 + 7 for the figures plus three spaces, or a
        // field of 28 plus one. A width changed here must change in the header and the other
        // branches too.
        if (row.exact) {
            out << format("%10.6Lf %9.6Lf %7.2f ", row.exact->mean, row.exact->sd, row.z);
        } else if (row.size > exactLawLimit) {
            out << format("%-28s ", "  exact law not computed");
        } else {
            out << format("%28s ", "");
        }
        // Without a fit, blanks of the same widths (8, 3 and 6) keep the columns after it aligned.
        out << (row.fit ? format("%8.2f %3d %6.4f ", row.fit->chiSquare, row.fit->degreesOfFreedom, row.fit->pValue)
                        : format("%8s %3s %6s ", "", "", ""));
        out << format("%6.4f %6.4f ", row.within2, row.within3);
        // NaN marks a figure that is not defined; it shows as a dash of the same width.
        out << (std::isnan(row.asymptote) ? format("%9s", "-") : format("%9.4f", row.asymptote));
        out << (std::isnan(row.se) ? format(" %7s", "-") : format(" %7.4f", row.se));
        out << (std::isnan(row.offset) ? format(" %7s", "-") : format(" %7.3f", row.offset));
        if (withCost) {
            // These columns end the line, so a row without cost needs no padding.
            out << (row.cost ? format(" %12.5g %10.3g %12.5g %6.3f %6.4f ", row.cost->mean, row.cost->se,
                                      row.cost->exact, row.cost->mean / row.cost->exact, row.cost->topShare) +
                                   (std::isnan(row.cost->exponent) ? format("%8s", "") : format("%8.3f", row.cost->exponent))
                             : "");
        }
        out << '\n';
    }
}

void writeCsv(std::ostream& out, const std::vector<Row>& rows, const RunLabel& run) {
    const bool withCost = anyCost(rows);
    out << "n,trees,mean,sd,min,max,exact_mean,exact_sd,z,chi_square,df,p_value,within_2sd,within_3sd,asymptote,"
           "mean_se,offset,"
        << (withCost ? "cost_mean,cost_se,exact_cost,cost_ratio,top_1pct_share,cost_exponent," : "") << "seed,keys,method,version\n";
    for (const Row& row : rows) {
        out << row.size << ',' << row.trees << ',' << csvNumber(row.mean) << ',' << csvNumber(row.sd) << ','
            << row.min << ',' << row.max << ',';
        if (row.exact) {
            out << csvNumber(static_cast<double>(row.exact->mean)) << ','
                << csvNumber(static_cast<double>(row.exact->sd)) << ',' << csvNumber(row.z) << ',';
        } else {
            // Every cell before the version carries its own trailing comma, so three commas stand
            // for three empty cells: exact mean, exact sd and z.
            out << ",,,";
        }
        if (row.fit) {
            out << csvNumber(row.fit->chiSquare) << ',' << row.fit->degreesOfFreedom << ','
                << csvNumber(row.fit->pValue) << ',';
        } else {
            out << ",,,";
        }
        out << csvNumber(row.within2) << ',' << csvNumber(row.within3) << ',' << csvNumber(row.asymptote) << ','
            << csvNumber(row.se) << ',' << csvNumber(row.offset) << ',';
        if (withCost && row.cost) {
            const CostFigures& c = *row.cost;
            out << csvNumber(c.mean) << ',' << csvNumber(c.se) << ',' << csvNumber(c.exact) << ','
                << csvNumber(c.mean / c.exact) << ',' << csvNumber(c.topShare) << ',' << csvNumber(c.exponent) << ',';
        } else if (withCost) {
            // Six commas for the six cost columns of the header; with fewer, the seed would land
            // under a cost heading.
            out << ",,,,,,";
        }
        out << run.seed << ',' << nameOf(run.keys) << ',' << nameOf(run.method) << ',' << run.version << '\n';
    }
}

}  // namespace study
