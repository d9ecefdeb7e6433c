/*
 * Reduces heights to their mean, standard deviation and the counts lying within 2 and 3
 * deviations, then prints them in the form given. writeSummary picks the heights covered,
 * summarize works on that span alone, and one of two writers prints the result; counts become
 * shares only at printing.
 */
#include "console/Summary.h"

#include <cmath>
#include <ostream>

Summary summarize(std::span<const int> heights, Bounds bounds) {
    const auto count = static_cast<double>(heights.size());
    double sum = 0;
    for (const int h : heights) {
        sum += h;
    }
    const double mean = sum / count;
    double squares = 0;
    for (const int h : heights) {
        const double deviation = static_cast<double>(h) - mean;
        squares += deviation * deviation;
    }
    // Divides by the count, not one less: heights 1 and 3 have mean 2 and squares 2, so sd is 1.
    // An empty span would make both figures NaN.
    const double sd = std::sqrt(squares / count);

    const auto within = [&](double k_sd) {
        const double low = mean - k_sd;
        const double high = k_sd + mean;
        double inside = 0;
        for (const int h : heights) {
            const auto x = static_cast<double>(h);
            // With mean 10 and sd 1, a height of 12 is within 2 sd when bounds are inclusive, but
            // not when strict.
            if (bounds == Bounds::Strict ? (low < x && x < high) : (low <= x && x <= high)) {
                inside += 1;
            }
        }
        return inside;
    };
    return {mean, sd, within(sd + sd), within(sd * 3)};
}

namespace {

// 190 heights inside out of 200 trees give 0.95 as a fraction, 95 otherwise.
double shareOf(double inside, const SummaryForm& form) {
    const double fraction = inside / static_cast<double>(form.trees);
    return form.share == Share::Fraction ? fraction : fraction * 100;
}

void writeBare(std::ostream& out, const Summary& s, const SummaryForm& form) {
    out << s.mean << std::endl;
    out << s.sd;
    out << std::endl << shareOf(s.within2, form);
    out << std::endl << shareOf(s.within3, form) << std::flush;
}

void writeLabelled(std::ostream& out, std::span<const int> covered, const Summary& s, const SummaryForm& form) {
    for (const int h : covered) {
        out << h << std::endl;
    }
    out << "Some statistics of " << form.trees << " trees of 1000 nodes: " << std::endl;
    out << "Average Height: " << s.mean << std::endl;
    out << "Standard Deviation: " << s.sd << std::endl;
    out << "Percentage within 2 standard deviations of the average height: " << shareOf(s.within2, form)
        << std::endl;
    out << "Percentage within 3 standard deviations of the average height: " << shareOf(s.within3, form)
        << std::endl;
}

}  // namespace

void writeSummary(std::ostream& out, const Heights& heights, const SummaryForm& form) {
    // form.trees must not exceed the size of heights, as the span is built unchecked; shareOf
    // divides by the same number.
    const std::span<const int> covered(heights.data(), form.trees);
    const Summary s = summarize(covered, form.bounds);
    switch (form.layout) {
        case SummaryLayout::Bare:
            writeBare(out, s, form);
            break;
        case SummaryLayout::Labelled:
            writeLabelled(out, covered, s, form);
            break;
    }
}
