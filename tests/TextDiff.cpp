/*
 * Turns the difference text of two outputs into a GoogleTest result; an empty text means success.
 */
#include "TextDiff.h"

#include "check/run/Difference.h"

::testing::AssertionResult sameText(std::string_view actual, std::string_view expected) {
    const std::string difference = check::differenceOf(actual, expected);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << difference;
}
