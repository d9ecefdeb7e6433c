#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// E's summary as a program must print it, worked out again from the heights
// it printed. The sums are the programs' own (console/Summary.h: in order,
// in double precision, the population standard deviation, bands from
// mean - k sd to k sd + mean), which tests/SummaryTest.cpp holds to
// figures worked out by hand. The fast program's bands are strict and give
// fractions of 200; the slow program's are inclusive and give percentages
// of its first 20.

namespace check {

struct Figure {
    std::string name;  // what the figure is, for a message
    double value;
};

// Mean, sd, and the fractions within 2 and 3 sd, over all the heights.
std::vector<Figure> fastSummary(std::span<const int> heights);
// Mean, sd, and the percentages within 2 and 3 sd, over the heights given
// (the slow program's first 20).
std::vector<Figure> slowSummary(std::span<const int> heights);

// A real as both programs write it: six significant digits, as %g does.
std::string printed(double value);

// Whether `text` is a real written as printed() writes one, and shows
// `value` to the digits it prints: a last digit that another order of the
// same sums would round the other way is allowed.
bool showsValue(std::string_view text, double value);

}  // namespace check
