/*
 * Reduces a run's tree heights to a mean, a spread and two head counts, then prints them in one of
 * two report styles. Each writer chooses its heights and bounds, calls summarize, and turns the
 * counts into shares of its own tree total. No state outlives a call.
 */
#include "console/Summary.h"

#include <cmath>
#include <ostream>

// Needs at least one height, since both averages divide by the count. Heights 8 and 12 give mean
// 10, squares 4 + 4, and sd 2.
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
    const double sd = std::sqrt(squares / count);

    const auto within = [&](double k_sd) {
        const double low = mean - k_sd;
        const double high = k_sd + mean;
        double inside = 0;
        for (const int h : heights) {
            const auto x = static_cast<double>(h);
            // With equal heights sd is 0 and both limits equal the mean: Strict then counts none,
            // Inclusive counts all.
            if (bounds == Bounds::Strict ? (low < x && x < high) : (low <= x && x <= high)) {
                inside += 1;
            }
        }
        return inside;
    };
    return {mean, sd, within(sd + sd), within(sd * 3)};
}

// Reals go out in the stream's default notation with 6 significant digits.
void writeFastSummary(std::ostream& out, const Heights& heights) {
    const Summary s = summarize(heights, Bounds::Strict);
    out << s.mean << std::endl;
    out << s.sd;
    // The divisor is the length of Heights: 190 inside gives 0.95.
    out << std::endl << s.within2 / 200;
    out << std::endl << s.within3 / 200 << std::flush;
}

void writeSlowSummary(std::ostream& out, const Heights& heights) {
    // A view of the array's front, not a copy.
    const std::span<const int> first20(heights.data(), slowSummaryTrees);
    for (const int h : first20) {
        out << h << std::endl;
    }
    const Summary s = summarize(first20, Bounds::Inclusive);
    out << "Some statistics of 20 trees of 1000 nodes: " << std::endl;
    out << "Average Height: " << s.mean << std::endl;
    out << "Standard Deviation: " << s.sd << std::endl;
    // 19 of 20 inside prints 95.
    out << "Percentage within 2 standard deviations of the average height: " << s.within2 / 20 * 100
        << std::endl;
    out << "Percentage within 3 standard deviations of the average height: " << s.within3 / 20 * 100
        << std::endl;
}
