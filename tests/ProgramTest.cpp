#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "Child.h"
#include "Sessions.h"
#include "TextDiff.h"

namespace {

using namespace std::chrono_literals;

TEST(Program, ScriptedSessionsThroughPipes) {
    for (const Session& s : deterministicSessions()) {
        const sessions::Transcript run = runThroughPipes(s.texts->program, s.input);
        EXPECT_TRUE(sameText(run.output, s.output)) << s.texts->program << ": " << s.name << "; " << run.errors;
        EXPECT_EQ(run.status, 1) << s.texts->program << ": " << s.name;
    }
}

// Byte 0x1A (Ctrl-Z) ends the input of a Windows console program, whose C
// runtime reads it so in text mode; elsewhere it is a byte like any other.
TEST(Program, CtrlZEndsInputOnlyOnWindows) {
    for (const Expected* texts : {&fastTexts(), &slowTexts()}) {
        const std::string& m = texts->menu;
        const std::string height = texts->heightIntro + "0" + texts->heightOutro;
#if defined(WINDOWS_PROGRAMS)
        const std::string expected = m + height + m;
#else
        const std::string expected = m + height + m + "[?? UNKNOWN COMMAND]:\n" + m + height + m + "[QUIT]:\n";
#endif
        const sessions::Transcript run = runThroughPipes(texts->program, "h\x1ah q\n");
        EXPECT_TRUE(sameText(run.output, expected)) << texts->program;
        EXPECT_EQ(run.status, 1) << texts->program;
    }
}

// Drives each real program as a person would: every answer is sent only
// once the prompt it answers has arrived, so a prompt left in an output
// buffer makes this test fail instead of the program's user wait forever.
TEST(Program, EveryPromptArrivesBeforeTheProgramWaits) {
    for (const Expected* texts : {&fastTexts(), &slowTexts()}) {
        SCOPED_TRACE(texts->program);
        Child child(texts->program);
        const std::pair<const char*, const char*> dialogue[] = {
            {"Your choice is: ", "i\n"},  {"The month is: ", "2\n"},
            {"The day is: ", "29\n"},     {"The year is: ", "2011\n"},
            {"The month is: ", "2\n"},    {"The day is: ", "29\n"},
            {"The year is: ", "2012\n"},  {"Your choice is: ", "s\n"},
            {"The month is: ", "2\n"},    {"The day is: ", "29\n"},
            {"The year is: ", "2012\n"},  {"Your choice is: ", "r\n"},
            {"The month is: ", "2\n"},    {"The day is: ", "29\n"},
            {"The year is: ", "2012\n"},  {"Your choice is: ", "S\n"},
            {"The month is: ", "2\n"},    {"The day is: ", "29\n"},
            {"The year is: ", "2012\n"},  {"Your choice is: ", "h\n"},
            {"Your choice is: ", "t\n"},  {texts->countPrompt.c_str(), "3\n"},
            {"Your choice is: ", "e\n"},  {"n=", "5\n"},
            {"Your choice is: ", "d\n"},  {"Your choice is: ", "q\n"},
        };
        for (const auto& [prompt, answer] : dialogue) {
            ASSERT_TRUE(child.readUntil(prompt, 5s)) << "no prompt \"" << prompt << "\" after:\n"
                                                     << child.output();
            child.send(answer);
        }
        EXPECT_TRUE(child.readToEnd(5s));
        EXPECT_EQ(child.wait(5s), 1);
        const std::string& output = child.output();
        const std::size_t found = output.find(">>Yes. This date is currently in the list\n");
        EXPECT_NE(found, std::string::npos);
        EXPECT_NE(output.find(">>The date is NOT stored in the list now.\n", found), std::string::npos);
        EXPECT_NE(output.find(">>No. This date is currently NOT in the list\n", found), std::string::npos);
        EXPECT_TRUE(output.ends_with("[QUIT]:\n"));
    }
}

// Typing an ascending chain takes time quadratic in its height. A chain a
// tenth as tall, timed first on the same program in this very build (an
// unoptimised one is some thirty times slower), sets the deadline of the
// whole chain: four times the hundredfold, so that it catches a hang, not
// a slow build.
std::chrono::milliseconds chainDeadline(const std::string& program, int dates) {
    std::string chain;
    for (int year = 1; year <= dates / 10; ++year) {
        chain += "i 1 1 " + std::to_string(year) + "\n";
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runThroughPipes(program, chain + "q\n", 120s).status, 1);
    const auto tenth = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return std::max<std::chrono::milliseconds>(120s, 400 * tenth);
}

// 100,000 dates typed in ascending order make a chain as tall as the tree
// is large. Listing, the fast height, clearing and the release at Q must all
// cope with it without recursing to its depth. The fast program alone: the
// slow one walks its tree with the very same code, and its own height on a
// chain this tall would never end, by design.
TEST(Program, HundredThousandDateChain) {
    constexpr int dates = 100'000;
    std::string chain;
    std::string listing;
    for (int year = 1; year <= dates; ++year) {
        chain += "i 1 1 " + std::to_string(year) + "\n";
        listing += "1/1/" + std::to_string(year) + "\n ";
    }
    const Expected& texts = fastTexts();
    const std::string height = texts.heightIntro + std::to_string(dates) + texts.heightOutro;
    const std::string cleared = texts.clear + texts.menu + texts.displayHeader + "\n";

    const std::chrono::milliseconds deadline = chainDeadline(texts.program, dates);
    const sessions::Transcript run = runThroughPipes(texts.program, chain + "d h c d q\n", deadline);
    EXPECT_EQ(run.status, 1);
    const std::size_t listed = run.output.find(texts.displayHeader + listing + "\n");
    ASSERT_NE(listed, std::string::npos) << run.output.substr(run.output.size() - 300);
    const std::size_t afterListing = listed + texts.displayHeader.size() + listing.size() + 1;
    EXPECT_EQ(run.output.substr(afterListing), texts.menu + height + texts.menu + cleared + texts.menu + "[QUIT]:\n");

    // Q with the chain still in place: its release must not recurse either.
    const sessions::Transcript quit = runThroughPipes(texts.program, chain + "q\n", deadline);
    EXPECT_EQ(quit.status, 1);
    EXPECT_TRUE(quit.output.ends_with(texts.dater + texts.menu + "[QUIT]:\n"));
}

#if !defined(WINDOWS_PROGRAMS)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
constexpr bool underSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underSanitizer = false;
#endif

// The real programs with their address space cut to 100 MB (a sanitizer's
// runtime needs far more, so such a build skips it). T and E of ten million
// need some 200 MB for their dates: each is stopped before its first date,
// says so on standard error, here merged into the output after it, and the
// typed date is still listed by the D after it.
TEST(Program, OutOfMemoryKeepsTheTree) {
    if (underSanitizer) {
        GTEST_SKIP() << "a sanitizer's runtime needs more address space";
    }
    for (const Expected* texts : {&fastTexts(), &slowTexts()}) {
        for (const char* command : {"t 10000000\n", "e 10000000\n"}) {
            SCOPED_TRACE(std::string(texts->program) + ": " + command);
            sessions::Launch limited;
            limited.words = {"/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" 2>&1", texts->program};
            const sessions::Transcript run = sessions::transcriptOf(limited, std::string("i 1 1 2000\n") + command + "d q\n", 20s);
            EXPECT_EQ(run.status, 1);
            const std::string said = "bst-" + std::string(texts->variant->name) +
                                     ": out of memory: the command was stopped, the tree is as it was\n";
            const std::string after = said + texts->menu + texts->displayHeader + "1/1/2000\n \n" + texts->menu + "[QUIT]:\n";
            EXPECT_TRUE(run.output.ends_with(after)) << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 400));
        }
    }
}

// Output that cannot be written ends the run with one line on standard error.
TEST(Program, FailedWriteIsTold) {
    for (const Expected* texts : {&fastTexts(), &slowTexts()}) {
        sessions::Launch full;
        full.words = {"/bin/sh", "-c", "exec \"$0\" 2>&1 >/dev/full", texts->program};
        const sessions::Transcript run = sessions::transcriptOf(full, "i 1 1 2000\nd\nh\n", 20s);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "bst-" + std::string(texts->variant->name) +
                                  ": cannot write to standard output: the run ends\n");
    }
}
#endif

}  // namespace
