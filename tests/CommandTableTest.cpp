// The programs' table of commands against what is read off it: the menu
// runs each row by its letter in either case and nothing else, and the
// page's keys and the fuzzer's dictionary hold each row's letter, the page
// and the dictionary's own file none of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MenuDictionary.h"
#include "console/CommandTable.h"
#include "console/Menu.h"
#include "console/Summary.h"
#include "web/program/MenuKeys.h"

namespace {

const std::string prompt = "Your choice is: ";

// The menu's answer to one byte, then the end of input: all it writes
// after its first prompt.
std::string menuAnswer(char typed) {
    std::istringstream in(std::string(1, typed));
    std::ostringstream out, err;
    runMenu(in, out, err, fastVariant);
    const std::string text = out.str();
    return text.substr(text.find(prompt) + prompt.size());
}

// The row's command run on its own, at the end of input, then the menu
// again if the run goes on.
std::string rowAnswer(const CommandRow& row) {
    std::istringstream in;
    std::ostringstream out, err;
    BST mainTree, experimentTree;
    Date date;
    const Limits limits;
    RunState run{in, out, err, fastVariant, limits, mainTree, experimentTree, date, nullptr};
    const bool goesOn = row.run(run) == Outcome::Continue;
    return out.str() + (goesOn ? std::string(fastVariant.menu) + prompt : "");
}

const CommandRow* rowOf(char typed) {
    for (const CommandRow& row : commandTable()) {
        if (typed == row.letter || typed == row.lowerLetter()) {
            return &row;
        }
    }
    return nullptr;
}

std::string contentsOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each match's first group.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(CommandTable, TheMenuRunsEachRowByItsLetterAndNothingElse) {
    std::set<char> letters;
    for (const CommandRow& row : commandTable()) {
        EXPECT_TRUE(row.letter >= 'A' && row.letter <= 'Z') << row.key;
        EXPECT_TRUE(letters.insert(row.letter).second) << row.letter << " twice";
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (std::isspace(byte)) {
            continue;  // the menu skips it, as it skips the blanks between letters
        }
        SCOPED_TRACE(byte);
        const char typed = static_cast<char>(byte);
        const CommandRow* row = rowOf(typed);
        EXPECT_EQ(findCommand(typed), row);
        if (row != nullptr) {
            EXPECT_EQ(menuAnswer(typed), rowAnswer(*row));
        } else {
            EXPECT_TRUE(menuAnswer(typed).starts_with("[?? UNKNOWN COMMAND]:\n"));
        }
    }
}

TEST(CommandTable, ThePageKeysAndTheFuzzDictionaryHoldItsLetters) {
    std::vector<std::string> typed, labels, both;
    for (const CommandRow& row : commandTable()) {
        typed.emplace_back(1, row.lowerLetter());
        labels.push_back(std::string(1, row.letter) + ", " + std::string(row.key));
        both.emplace_back(1, row.lowerLetter());
        both.emplace_back(1, row.letter);
    }
    // The page: the keys written in where its marker stands, none of its own.
    const std::string source = contentsOf(PAGE_SOURCE);
    EXPECT_EQ(matches(source, R"re(data-type="([A-Za-z])")re"), std::vector<std::string>{});
    const auto page = web::withMenuKeys(source, "<!-- menu keys");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(matches(*page, R"re(data-type="([a-z])")re"), typed);
    EXPECT_EQ(matches(*page, R"re(aria-label="([A-Z], [a-z ]+)">[A-Z]<)re"), labels);
    // The dictionary: the figures' file holds no letter of its own.
    EXPECT_EQ(matches(contentsOf(FIGURES_DICTIONARY), R"re((?:^|\n)"([A-Za-z])"(?=\n))re"), std::vector<std::string>{});
    std::ostringstream dictionary;
    writeMenuDictionary(dictionary);
    std::vector<std::string> entries = matches(dictionary.str(), R"re((?:^|\n)"([A-Za-z])"(?=\n))re");
    std::sort(entries.begin(), entries.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(entries, both);
}

// The page says how many trees E builds where the build writes the programs'
// own figure, and never states one of its own.
TEST(CommandTable, ThePageShowsETreesAsTheProgramsBuildThem) {
    const std::string source = contentsOf(PAGE_SOURCE);
    EXPECT_EQ(source.find(std::to_string(experimentTrees) + " random"), std::string::npos);
    const std::string mark(web::experimentTreesMark);
    const std::string filled = web::withExperimentTrees(source);
    const std::string shown = "<span data-fact=\"experiment-trees\">" + std::to_string(experimentTrees) + "</span>";
    std::size_t marks = 0, shows = 0;
    for (std::size_t at = source.find(mark); at != std::string::npos; at = source.find(mark, at + 1)) {
        ++marks;
    }
    for (std::size_t at = filled.find(shown); at != std::string::npos; at = filled.find(shown, at + 1)) {
        ++shows;
    }
    EXPECT_GE(marks, 1u);
    EXPECT_EQ(shows, marks);
    EXPECT_EQ(filled.find(mark), std::string::npos);
}

// The keys take the marker's line and its indent; the rest of the page stays.
TEST(CommandTable, TheKeysTakeTheMarkersLine) {
    EXPECT_EQ(web::withMenuKeys("<div>\n    <!-- menu keys here -->\n</div>\n", "<!-- menu keys"),
              "<div>\n" + web::menuKeys("    ") + "</div>\n");
    EXPECT_EQ(web::withMenuKeys("  <!-- menu keys -->", "<!-- menu keys"), web::menuKeys("  "));
    EXPECT_FALSE(web::withMenuKeys("<div></div>\n", "<!-- menu keys").has_value());
}

}  // namespace
