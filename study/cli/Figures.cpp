/*
 * Turns the text of a command-line figure into a 64-bit integer within given bounds, or fails with
 * a message that names the option. readFigure collects the sign, the magnitude and an overflow
 * mark without judging them; parseAs then holds them against the bounds. Because overflow travels
 * as a mark, a number too long for 64 bits is reported as too large or too small, not as
 * malformed.
 */
#include "study/cli/Figures.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "study/math/Failure.h"

namespace study {

namespace {

// A whole number as written: an optional sign, decimal digits and an
// optional power of ten (1e6, 25e4); its value, or that it is too large.
struct Figure {
    bool negative = false;
    bool tooLarge = false;  // beyond 64 bits
    std::uint64_t magnitude = 0;
};

// Reads the decimal digits at `at` into `value`, or notes that they are
// too many for 64 bits; false when there are none.
bool readDigits(const char*& at, const char* end, std::uint64_t& value, bool& tooLarge) {
    if (at == end || *at < '0' || *at > '9') {
        return false;
    }
    const auto [after, error] = std::from_chars(at, end, value);
    // On overflow from_chars leaves `value` as it was but still moves past all the digits, so the
    // caller can go on to check what follows them.
    tooLarge = error == std::errc::result_out_of_range;
    at = after;
    return true;
}

// Multiplies by ten one step at a time: 25e4 goes 250, 2500, 25000, 250000. Any magnitude but 0
// overflows within 20 steps, which ends the loop even for a huge exponent; 0 stays 0 whatever the
// exponent.
void scaleByPowerOfTen(Figure& figure, std::uint64_t exponent, bool hugeExponent) {
    for (std::uint64_t i = 0; figure.magnitude != 0 && !figure.tooLarge && (hugeExponent || i < exponent); ++i) {
        figure.tooLarge = figure.magnitude > std::numeric_limits<std::uint64_t>::max() / 10;
        figure.magnitude *= 10;
    }
}

// Nothing when the text is not such a number; `why` then says what it is.
std::optional<Figure> readFigure(const std::string& text, std::string& why) {
    const char* at = text.data();
    const char* const end = at + text.size();
    Figure figure;
    if (at != end && (*at == '-' || *at == '+')) {
        figure.negative = *at++ == '-';
    }
    // Set ahead of the checks, this serves each return of nothing below except the negative
    // power's.
    why = "is not a whole number";
    if (!readDigits(at, end, figure.magnitude, figure.tooLarge)) {
        return std::nullopt;
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at != end && *at == '-') {
            why = "has a negative power of ten";
            return std::nullopt;
        }
        std::uint64_t exponent = 0;
        bool hugeExponent = false;
        if (!readDigits(at, end, exponent, hugeExponent)) {
            return std::nullopt;
        }
        scaleByPowerOfTen(figure, exponent, hugeExponent);
    }
    if (at != end) {
        return std::nullopt;
    }
    return figure;
}

template <typename Integer>
Integer parseAs(const std::string& option, const std::string& text, Integer lowest, Integer highest) {
    std::string why;
    const std::optional<Figure> figure = readFigure(text, why);
    if (!figure) {
        fail(option + ": '" + text + "' " + why);
    }
    // -0 passes as 0. When the digits themselves overflowed, the magnitude is still 0, so the mark
    // is tested too: a very long negative number is below the lowest, not too large.
    if (figure->negative && (figure->magnitude != 0 || figure->tooLarge)) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    if (figure->tooLarge || figure->magnitude > static_cast<std::uint64_t>(highest)) {
        fail(option + ": " + text + " is too large (at most " + std::to_string(highest) + ")");
    }
    const auto value = static_cast<Integer>(figure->magnitude);
    if (value < lowest) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    return value;
}

}  // namespace

std::int64_t parseFigure(const std::string& option, const std::string& text, std::int64_t lowest,
                         std::int64_t highest) {
    return parseAs(option, text, lowest, highest);
}

std::uint64_t parseUnsignedFigure(const std::string& option, const std::string& text, std::uint64_t lowest,
                                  std::uint64_t highest) {
    return parseAs(option, text, lowest, highest);
}

std::vector<std::int64_t> parseFigureList(const std::string& option, const std::string& text, std::int64_t lowest,
                                          std::int64_t highest) {
    std::vector<std::int64_t> figures;
    for (std::size_t start = 0;;) {
        // With no comma left, find gives npos and min turns it into the end of the text. For "10,"
        // the second round starts at 3, which is also the end, so the trailing comma is caught as
        // an empty figure.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma == start) {
            fail(option + ": '" + text + "' has an empty figure");
        }
        figures.push_back(parseFigure(option, text.substr(start, comma - start), lowest, highest));
        if (comma == text.size()) {
            return figures;
        }
        start = comma + 1;
    }
}

}  // namespace study
