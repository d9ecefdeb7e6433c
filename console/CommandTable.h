#pragma once

#include <span>
#include <string_view>

#include "console/Commands.h"

// The programs' commands, a row each. The menu runs the row a letter
// selects, and the page's report, the page's keys and the fuzzer's
// dictionary are read off the same rows, so a command is described once.
// The rows, and the lookup, stand beside the short commands in Menu.cpp.

// The count of dates the page gives with what a command did.
enum class DatesShown {
    InTree,  // the tree's size after it
    Typed,   // the count it read: T's count, E's n
};

struct CommandRow {
    char letter;               // as the menu writes it; its lower case selects it too
    std::string_view key;      // the page's name for its key ("display")
    Outcome (*run)(RunState&);
    // What the page says it did: "{dates}" stands for the count of dates,
    // "{trees}" for E's trees; empty where the letter says enough.
    std::string_view did = "";
    DatesShown dates = DatesShown::InTree;
    bool measuresHeight = false;  // H: the page keeps what the height cost

    char lowerLetter() const { return static_cast<char>(letter - 'A' + 'a'); }
};

// Every command, in the order of the page's keys.
std::span<const CommandRow> commandTable();

// The letter as the menu writes it: an ASCII letter in upper case, any
// other byte as it is.
char menuLetter(char typed);

// The row a typed byte selects, or null: only ASCII letters select, in
// either case.
const CommandRow* findCommand(char typed);
