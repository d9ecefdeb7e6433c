/*
 * Turns the text from sessions::differenceOf into a GoogleTest result: empty means success,
 * anything else becomes the failure message.
 */
#include "TextDiff.h"

#include "sessions/run/Difference.h"

::testing::AssertionResult sameText(std::string_view actual, std::string_view expected) {
    const std::string difference = sessions::differenceOf(actual, expected);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << difference;
}
