#pragma once

#include <string_view>

#include "console/Summary.h"
#include "dates/DateDialogue.h"
#include "tree/BST.h"

// Everything that tells the fast program from the slow one: the height
// operation, the date reader's layout, the summary of E and every text that
// differs. Texts the two programs share live with their commands.
struct Variant {
    std::string_view name;            // "fast" or "slow": what the page calls it
    int (BST::*height)() const;
    ReaderLayout layout;
    SummaryForm summary;              // how E sums up its heights

    std::string_view menu;            // the screen written before "Your choice is: "
    std::string_view displayHeader;   // D, before the listing
    std::string_view insertDone;      // I, after the insertion
    std::string_view heightIntro;     // H, before the figure
    std::string_view heightOutro;     // H, after the figure
    std::string_view clearIntro;      // C, before clearing
    std::string_view clearDone;       // C, after clearing
    std::string_view experimentBanner;
    std::string_view timeTestHeader;
    std::string_view countPrompt;     // T, after the question

    // Whether its height evaluates subtrees again and again: then the
    // evaluations, not the nodes, are what its H costs.
    bool heightRecomputes() const {
        return height == static_cast<int (BST::*)() const>(&BST::recomputingHeight);
    }
};

extern const Variant fastVariant;
extern const Variant slowVariant;
