#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace check {

// E's report read back from a program's output: each experiment's size, its
// heights in the order of their tree numbers, and the lines that follow the
// last height, where the summary stands.
struct Experiment {
    long long n = 0;
    std::vector<int> heights;
    bool numbered = true;  // the trees were numbered 0, 1, 2, ... in order
    std::vector<std::string> after;  // the lines after the last height, up to the next prompt
};

// The lines of E's report, from the table.
struct ExperimentTexts {
    std::string treeOpen, treeNumber, heightIs, letterPrompt;
};

std::vector<Experiment> experimentsIn(std::string_view output, const ExperimentTexts& texts);

}  // namespace check
