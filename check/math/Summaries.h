#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// E's summary as a program must print it, worked out again from the heights
// it printed, by bst-check alone: every sum in index order in double
// precision from 0, the population standard deviation, bands from
// mean - k sd to mean + k sd. The fast program's bands are strict and give
// fractions of all its trees; the slow program's are inclusive and give
// percentages of its first trees. check/tests/SummariesTest.cpp holds these
// to our programs' own summaries.

namespace check {

// How many trees E builds, numbered from 0, and how many of their heights,
// from the first, the slow program's summary covers.
inline constexpr std::size_t experimentTrees = 200;
inline constexpr std::size_t slowSummaryTrees = 20;

struct Figure {
    std::string name;  // what the figure is, for a message
    double value;
};

// Mean, sd, and the fractions strictly within 2 and 3 sd, over all the
// heights.
std::vector<Figure> fastSummary(std::span<const int> heights);
// Average, sd, and the percentages within 2 and 3 sd inclusive, over the
// first slowSummaryTrees heights.
std::vector<Figure> slowSummary(std::span<const int> heights);

// A real as both programs write it: six significant digits, as %g does.
std::string printed(double value);

// Whether `text` is a real written as printed() writes one, and shows
// `value` to the digits it prints: a last digit that another order of the
// same sums would round the other way is allowed.
bool showsValue(std::string_view text, double value);

}  // namespace check
