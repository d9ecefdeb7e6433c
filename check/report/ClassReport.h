#pragma once

#include <string>
#include <vector>

#include "check/checks/Runner.h"

// The reports of a class (bst-check --class): for each submission its
// table in words (NAME.txt) and its JUnit file (NAME.xml, the root named
// after it); for the teacher summary.csv, a row a submission, and
// index.html, one page that needs nothing else: submissions by behaviours,
// each failing cell linked to its evidence.

namespace check {

struct SubmissionResults {
    std::string name;
    std::vector<std::string> missing;  // what could not be judged at all, in words
    std::vector<Result> results;       // its checks' results, in their order
};

// Its counts and score: held over judged.
struct Tally {
    int held = 0, failed = 0, unjudged = 0;
    double seconds = 0;
    std::string firstFailing;  // "group program behaviour: evidence"
    double score() const { return held + failed == 0 ? 0 : static_cast<double>(held) / (held + failed); }
};
Tally tallyOf(const SubmissionResults& s);

// Throws Failure naming the file that cannot be written.
void writeClassReports(const std::string& folder, const std::vector<SubmissionResults>& submissions);

// summary.csv's text and index.html's, for the tests' sake.
std::string summaryCsv(const std::vector<SubmissionResults>& submissions);
std::string classPage(const std::vector<SubmissionResults>& submissions);

}  // namespace check
