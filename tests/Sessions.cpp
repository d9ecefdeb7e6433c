#include "Sessions.h"

using namespace std::string_literals;

namespace {

std::string stars(int n) {
    return std::string(static_cast<std::size_t>(n), '*');
}

std::string repeated(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) {
        s += text;
    }
    return s;
}

}  // namespace

const Expected& fastTexts() {
    static const Expected texts{
        &fastVariant,
        FAST_SAMPLE,
        "\n" + stars(52) + "\n" +
            "**   MENU: Maintaining a Binary Search Tree       **\n" + stars(52) + "\n\n" +
            "D. [DISPLAY] Display the dates in the whole list\n"
            "I. [INSERT}  Insert a new date into the list\n"
            "R. [REMOVE]  Remove a date from the list\n"
            "S. [SEARCH]  Search for a date \n"
            "H. [HEIGHT]  Calculate the height of a BST\n"
            "C. [CLEAR]   Clear the BST to make it an empty tree\n"
            "T. [Time Test]\tInsert n random dates and then delete n random dates \n"
            "E. [Experiment]\tPreforms some experiements for the Binary Search Tree\n"
            "Q. [QUIT]    Quit.\n\n" +
            stars(52) + "\n\nYour choice is: ",
        "The month is: \nThe day is: \nThe year is: ",
        ">>The dater is stored in the list now.\n",
        "The height of your binary search tree is currently: ",
        "\n",
        "The tree is now cleared.\n",
        "[DISPLAY the list]:\n",
        "Fast version\n",
        "[Insert n random dates and then delete n random dates]:\n",
        ">> Enter a positive integer: ",
    };
    return texts;
}

const Expected& slowTexts() {
    static const Expected texts{
        &slowVariant,
        SLOW_SAMPLE,
        "\n\n** MENU **\n" + stars(52) + "\n\n" +
            "D. [DISPLAY] Display the dates in the whole list\n"
            "I. [INSERT]  Insert a new date into the list\n"
            "R. [REMOVE]  Remove a date from the list\n"
            "S. [SEARCH]  Search for a date \n"
            "T. [TIME TEST]\tInsert n random dates and then delete n random dates \n"
            "H. [HEIGHT TEST] Calculate and determine the height of the binary search tree\n"
            "C. [CLEAR] Clear the search tree to make it empty\n"
            "E. [EXPERIMENTS] Run loops to do experiments with the heights of binary search trees\n"
            "Q. [QUIT]    Quit.\n\n" +
            stars(52) + "\n\nYour choice is: ",
        "The month is: The day is: The year is: ",
        ">>The date is stored in the list now.\n",
        "[Calculate the HEIGHT of the binary search tree]\nThe height is ",
        "",
        "[CLEAR the list to make it empty]\nThe list is now empty\n",
        "[DISPLAY the list]:\n\n",
        "Slow version\n",
        "[INSERT n random dates and then delete n random dates]:\n",
        ">> Enter a positive integer:",
    };
    return texts;
}

namespace {

std::vector<Session> sessionsOf(const Expected& t) {
    const std::string& m = t.menu;
    const std::string insert = "[INSERT a date]:\nPlease enter the date to insert:" + dateOpen;
    const std::string remove = "[REMOVE a date from the list]:\nPlease enter the date to delete:" + dateOpen;
    const std::string search = "[SEARCH whether a date is in the list]:\nPlease enter the date to search for:" + dateOpen;
    const std::string removed = ">>The date is NOT stored in the list now.\n";
    const std::string yes = ">>Yes. This date is currently in the list\n";
    const std::string no = ">>No. This date is currently NOT in the list\n";
    const std::string unknown = "[?? UNKNOWN COMMAND]:\n";
    const std::string quit = "[QUIT]:\n";
    // The prompts of a date whose day was refused.
    const std::string dayPrefix = t.ask.substr(0, t.ask.find("The day is: ") + 12);
    const auto height = [&](int h) { return t.heightIntro + std::to_string(h) + t.heightOutro; };

    const std::string experimentOpen = "\n" + stars(59) + "\n" + t.banner +
                                       "Experiments: To generate random binary search trees of n nodes\n";
    const std::string askN = "What is yout choice of n? n=";
    const auto trees = [&](const std::string& n, int h) {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s += "\nRandom binary search tree of " + n + " nodes: Tree #" + std::to_string(i) +
                 "\nHeight = " + std::to_string(h) + "\n";
        }
        return s;
    };
    const auto summaryOfEqual = [&](int h) {
        const std::string v = std::to_string(h);
        if (&t == &fastTexts()) {
            return v + "\n0\n0\n0";
        }
        return repeated(v + "\n", 20) + "Some statistics of 20 trees of 1000 nodes: \n" +
               "Average Height: " + v + "\nStandard Deviation: 0\n" +
               "Percentage within 2 standard deviations of the average height: 100\n" +
               "Percentage within 3 standard deviations of the average height: 100\n";
    };
    const std::string timeTestOpen = t.timeTestHeader + "Two batches of random dates to insert and delete\n";
    const std::string askCount = ">> How many random dates should we generate in each batch?\n" + t.countPrompt;

    std::vector<Session> sessions = {
        {"every tree command", &t,
         "i 3 7 2011\nI\n12 31 1999\ni\n3\n7\n2011\nd\nh\ns\n3 7 2011\nS\n1 1 2000\n"
         "r\n3 7 2011\nR\n3 7 2011\nD\nx\n1\n?\nhH\nc\nd\nH\nq\n",
         m + insert + t.ask + t.dater +                                 // 3/7/2011
             m + insert + t.ask + t.dater +                             // 12/31/1999
             m + insert + t.ask + t.dater +                             // 3/7/2011 again
             m + t.displayHeader + "12/31/1999\n 3/7/2011\n \n" +       //
             m + height(2) +                                            //
             m + search + t.ask + yes +                                 //
             m + search + t.ask + no +                                  //
             m + remove + t.ask + removed +                             //
             m + remove + t.ask + removed +                             // absent now
             m + t.displayHeader + "12/31/1999\n \n" +                  //
             m + unknown + m + unknown + m + unknown +                  // x, 1, ?
             m + height(1) + m + height(1) +                            // hH
             m + t.clear + m + t.displayHeader + "\n" + m + height(0) + //
             m + quit},
        {"rejected dates and text where a number belongs", &t,
         "i\n2 29 2011\nabc 1 1\n2 29 2012\ns 2 29 2012 r\n4 - 2011\n4 99999999999 2011\n4 30 2011\nd\nq\n",
         m + insert + t.ask + dateRetry + "The month is: " + dateRetry + t.ask + t.dater +
             m + search + t.ask + yes +
             m + remove + dayPrefix + dateRetry +
             dayPrefix + dateRetry + t.ask + removed +
             m + t.displayHeader + "2/29/2012\n \n" + m + quit},
        {"end of input at the menu", &t, "", m},
        {"end of input after a command", &t, "h", m + height(0) + m},
        {"end of input inside a date", &t, "i\n3 7", m + insert + t.ask},
        {"end of input after a refused number", &t, "s\n3 x",
         m + search + dayPrefix},
        {"experiments on empty trees", &t, "e\n0\nE -3 q\n",
         m + experimentOpen + askN + trees("0", 0) + summaryOfEqual(0) +
             m + experimentOpen + askN + trees("-3", 0) + summaryOfEqual(0) + m + quit},
        {"experiments on one-date trees", &t, "e\nx\n1\nq\n",
         m + experimentOpen + askN + askN + trees("1", 1) + summaryOfEqual(1) + m + quit},
        {"end of input at n", &t, "e\n", m + experimentOpen + askN},
        {"time test asks until the count is positive", &t, "i 1 1 99999\nt\n0\n-5\nabc\n3\nc\nd\nq\n",
         m + insert + t.ask + t.dater +
             m + timeTestOpen + repeated(askCount, 4) + m + t.clear + m + t.displayHeader + "\n" + m +
             quit},
        {"end of input at the count", &t, "t\n0\n", m + timeTestOpen + askCount + askCount},
    };

    // End of input at each prompt of each date dialogue.
    const std::string monthPrefix = "The month is: ";
    const std::string yearPrefix = t.ask;
    const std::pair<const char*, const std::string*> dialogues[] = {{"i", &insert}, {"r", &remove}, {"s", &search}};
    for (const auto& [letter, header] : dialogues) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"", &monthPrefix}, {" 3", &dayPrefix}, {" 3 7", &yearPrefix}};
        for (const auto& [typed, prompts] : fields) {
            sessions.push_back({"end of input after \"" + std::string(letter) + typed + "\"", &t,
                                letter + std::string(typed), m + *header + *prompts});
        }
    }

    // Refused and odd bytes, each followed by a command that must still work.
    const std::string megabyte(1 << 20, 'x');
    const std::string digits(1 << 20, '9');
    const std::string retry = dateRetry + t.ask;
    const std::vector<Session> odd = {
        {"end of input at the month after a rejected date", &t, "i 2 30 2012\n",
         m + insert + t.ask + dateRetry + monthPrefix},
        // A figure that ends the input is read whole: its command goes on
        // to the next read, which meets the end.
        {"a date's last figure ends the input", &t, "i 2 30 2012",
         m + insert + t.ask + dateRetry + monthPrefix},
        {"the count ends the input", &t, "t 0", m + timeTestOpen + askCount + askCount},
        {"lone signs and numbers past either end of the range", &t,
         "i 3 7 +\n3 7 -2147483649\n+3 +7 2147483647\nd\ne\n-\n+\n+1\nt\n+\n-\n2147483648\n1\nc\nh\nq\n",
         m + insert + t.ask + retry + retry + t.dater + m + t.displayHeader + "3/7/2147483647\n \n" +
             m + experimentOpen + askN + askN + askN + trees("1", 1) + summaryOfEqual(1) +
             m + timeTestOpen + repeated(askCount, 4) + m + t.clear + m + height(0) + m + quit},
        {"NUL bytes at the menu and in a number", &t,
         "\0i \0 3 7\n3 7 2011\nd\0q"s,
         m + unknown + m + insert + monthPrefix + retry + t.dater + m + t.displayHeader + "3/7/2011\n \n" +
             m + unknown + m + quit},
        {"a megabyte of letters where the month belongs", &t, "i " + megabyte + "\n3 7 2011\nh q",
         m + insert + monthPrefix + retry + t.dater + m + height(1) + m + quit},
        {"a megabyte of digits where the day belongs", &t, "s 3 " + digits + " 7 2011\n3 7 2011\nq",
         m + search + dayPrefix + retry + no + m + quit},
        {"a megabyte of blanks before a number", &t, "i\n" + std::string(1 << 20, ' ') + "3\n" +
             std::string(1 << 20, '\n') + "7 2011 d q",
         m + insert + t.ask + t.dater + m + t.displayHeader + "3/7/2011\n \n" + m + quit},
        {"a long line of unknown commands", &t, std::string(5000, '#') + "\nh\nq\n",
         repeated(m + unknown, 5000) + m + height(0) + m + quit},
        {"CRLF line ends", &t, "i\r\n3\r\nx\r\n3\r\n7\r\n2011\r\ns\r\n3\r\n7\r\n2011\r\ne\r\n0\r\nd\r\nq\r\n",
         m + insert + dayPrefix + retry + t.dater + m + search + t.ask + yes +
             m + experimentOpen + askN + trees("0", 0) + summaryOfEqual(0) +
             m + t.displayHeader + "3/7/2011\n \n" + m + quit},
        {"CRLF, then end of input at the count", &t, "t\r\nx\r\n",
         m + timeTestOpen + askCount + askCount},
    };
    sessions.insert(sessions.end(), odd.begin(), odd.end());
    return sessions;
}

}  // namespace

std::vector<Session> deterministicSessions() {
    std::vector<Session> all = sessionsOf(fastTexts());
    for (Session& s : sessionsOf(slowTexts())) {
        all.push_back(std::move(s));
    }
    return all;
}
