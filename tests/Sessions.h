#pragma once

#include <string>
#include <vector>

#include "console/Variant.h"

// The two programs' texts as a user sees them, read from the session table
// (check/sessions.txt), which is written independently of the programs' own
// tables, so that a slip in either shows.
struct Expected {
    const Variant* variant;
    const char* program;  // the real executable

    std::string menu;  // the whole screen, up to and including "Your choice is: "
    std::string ask;   // the three prompts of one date
    std::string dater; // the insert confirmation
    std::string heightIntro, heightOutro;
    std::string clear;
    std::string displayHeader;
    std::string banner;
    std::string timeTestHeader, countPrompt;
};

const Expected& fastTexts();
const Expected& slowTexts();

// A scripted session: what is typed, and everything the program must write.
struct Session {
    std::string name;
    const Expected* texts;
    std::string input;
    std::string output;
};

// Every session of the table, the fast program's first: sessions whose
// output is fully determined whatever the random seed.
std::vector<Session> deterministicSessions();
