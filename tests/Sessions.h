#pragma once

#include <string>
#include <vector>

#include "console/Variant.h"

// The two programs' texts as a user sees them, written out independently of
// the program's own tables, so that a slip in either shows.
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

inline const std::string dateOpen = "\nRead in the information of a date: \n";
inline const std::string dateRetry = "\nNot a date!, Try it again: \n";

// A scripted session: what is typed, and everything the program must write.
struct Session {
    std::string name;
    const Expected* texts;
    std::string input;
    std::string output;
};

// Sessions whose output is fully determined whatever the random seed.
std::vector<Session> deterministicSessions();
