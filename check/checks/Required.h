#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sessions/run/Difference.h"
#include "sessions/table/SessionTable.h"

namespace check {

// The session table's sessions, and how outputs are shown, as the checks
// name them.
using sessions::differenceOf;
using sessions::glimpse;
using sessions::SessionTable;
using sessions::TableError;
using sessions::TableSession;

// How a program's output meets what a session requires: its required
// bytes in order, any text without a line break where a choice is left
// open within a line (S's prompt).
struct RequiredMatch {
    bool met = false;
    std::size_t end = 0;   // where the required bytes end in the output, when met
    std::string expected;  // the required bytes, the program's own text in each free line
    struct Seen {
        std::string choice, text;
        bool ours;
    };
    std::vector<Seen> seen;  // each free line as the program wrote it
};

RequiredMatch matchRequired(std::string_view output, const TableSession& session);


// The prompts after which a program reads: a letter, or a figure.
struct Prompts {
    std::string letter;
    std::vector<std::string> figures;  // the month, the day, the year, E's n, T's count
};

// What was typed around the point where the program wrote byte `at` of
// `expected`: the reads whose prompts come before it replayed on `input`
// as ours reads (one letter at the menu, one figure elsewhere), and the
// bytes typed just before and just after that point.
std::string typedAround(std::string_view input, std::string_view expected, std::size_t at, const Prompts& prompts);

}  // namespace check
