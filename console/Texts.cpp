// The two programs' own texts, exactly as they are written, typos included:
// users' scripts compare them byte for byte.
#include "console/Variant.h"

namespace {

// A macro and not a constant, since the compiler joins only neighbouring string literals into one.
// The width matches the fast menu's title line, 52 characters from its first star to its last.
#define STARS52 "****************************************************"

// The tabs after two of the labels and the blank before some line breaks are output too, so an
// editor that trims or converts whitespace must leave them alone.
constexpr std::string_view fastMenu =
    "\n"
    STARS52 "\n"
    "**   MENU: Maintaining a Binary Search Tree       **\n"
    STARS52 "\n"
    "\n"
    "D. [DISPLAY] Display the dates in the whole list\n"
    "I. [INSERT}  Insert a new date into the list\n"
    "R. [REMOVE]  Remove a date from the list\n"
    "S. [SEARCH]  Search for a date \n"
    "H. [HEIGHT]  Calculate the height of a BST\n"
    "C. [CLEAR]   Clear the BST to make it an empty tree\n"
    "T. [Time Test]\tInsert n random dates and then delete n random dates \n"
    "E. [Experiment]\tPreforms some experiements for the Binary Search Tree\n"
    "Q. [QUIT]    Quit.\n"
    "\n"
    STARS52 "\n"
    "\n";

// Not the fast menu with other words: it opens with two line breaks, has no stars above its title
// and lists T before H and C. A change to one menu therefore doesn't carry over to the other.
constexpr std::string_view slowMenu =
    "\n"
    "\n"
    "** MENU **\n"
    STARS52 "\n"
    "\n"
    "D. [DISPLAY] Display the dates in the whole list\n"
    "I. [INSERT]  Insert a new date into the list\n"
    "R. [REMOVE]  Remove a date from the list\n"
    "S. [SEARCH]  Search for a date \n"
    "T. [TIME TEST]\tInsert n random dates and then delete n random dates \n"
    "H. [HEIGHT TEST] Calculate and determine the height of the binary search tree\n"
    "C. [CLEAR] Clear the search tree to make it empty\n"
    "E. [EXPERIMENTS] Run loops to do experiments with the heights of binary search trees\n"
    "Q. [QUIT]    Quit.\n"
    "\n"
    STARS52 "\n"
    "\n";

#undef STARS52

}  // namespace

// Variant.h's extern declaration gives this constant external linkage, which constexpr alone would
// deny it, so the include must stay. Being constexpr also lets the static_assert below read its
// figures. Initializers must follow the order of Variant's members. With all 200 heights covered
// and shares as fractions, a band holding 190 of them is given as 0.95.
constexpr Variant fastVariant{
    .name = "fast",
    .height = &BST::height,
    .layout = ReaderLayout::Fast,
    .summary = {.trees = experimentTrees, .bounds = Bounds::Strict, .share = Share::Fraction,
                .layout = SummaryLayout::Bare},
    .menu = fastMenu,
    .displayHeader = "[DISPLAY the list]:\n",
    .insertDone = ">>The dater is stored in the list now.\n",
    .heightIntro = "The height of your binary search tree is currently: ",
    .heightOutro = "\n",
    .clearIntro = "",
    .clearDone = "The tree is now cleared.\n",
    .experimentBanner = "Fast version\n",
    .timeTestHeader = "[Insert n random dates and then delete n random dates]:\n",
    .countPrompt = ">> Enter a positive integer: ",
};

// Covers just the first 20 of the 200 heights, so a band holding 19 of them is given as 95.
// Choosing recomputingHeight is also what makes heightRecomputes() true for this program.
constexpr Variant slowVariant{
    .name = "slow",
    .height = &BST::recomputingHeight,
    .layout = ReaderLayout::Slow,
    .summary = {.trees = 20, .bounds = Bounds::Inclusive, .share = Share::Percentage,
                .layout = SummaryLayout::Labelled},
    .menu = slowMenu,
    .displayHeader = "[DISPLAY the list]:\n\n",
    .insertDone = ">>The date is stored in the list now.\n",
    .heightIntro = "[Calculate the HEIGHT of the binary search tree]\nThe height is ",
    .heightOutro = "",
    .clearIntro = "[CLEAR the list to make it empty]\n",
    .clearDone = "The list is now empty\n",
    .experimentBanner = "Slow version\n",
    .timeTestHeader = "[INSERT n random dates and then delete n random dates]:\n",
    .countPrompt = ">> Enter a positive integer:",
};

// A summary covers E's heights from the first, so no more than E has.
static_assert(fastVariant.summary.trees <= experimentTrees && slowVariant.summary.trees <= experimentTrees);
