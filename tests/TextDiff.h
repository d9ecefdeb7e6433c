#pragma once

#include <gtest/gtest.h>

#include <string_view>

// Compares a program's output with the expected text. On a difference the
// message names the first differing line, shows a few lines around it on
// both sides and gives both lengths: GoogleTest's own diff of multi-megabyte
// outputs would need more memory than a test machine has.
::testing::AssertionResult sameText(std::string_view actual, std::string_view expected);
