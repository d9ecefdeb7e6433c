#pragma once

#include <string>
#include <vector>

#include "check/checks/Check.h"

// What a run of bst-check is told: the submissions to judge, the groups,
// the budget and where the reports go.

namespace check {

// One implementation to judge: its programs, and why one named could not
// be found.
struct Submission {
    std::string name;               // its folder's name with --class; empty otherwise
    std::vector<Program> programs;  // --fast, then --slow
    std::vector<std::string> missing;  // the programs it lacks, in words
};

struct Settings {
    std::vector<Submission> submissions;  // one, unnamed, without --class
    std::vector<Group> groups;      // --only, or every group, in their order
    Budget budget;
    unsigned jobs = 1;
    std::string table;  // the session table's file
    std::string junit;  // empty: none
    std::string out;    // --class: the folder of the reports
    bool list = false;
    std::string isolation;  // why --isolate is not in force, when it was asked for and cannot be
};

}  // namespace check
