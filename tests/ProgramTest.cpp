#include <gtest/gtest.h>

#include "Child.h"
#include "Sessions.h"

namespace {

using namespace std::chrono_literals;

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
        EXPECT_NE(child.output().find(">>Yes. This date is currently in the list\n"), std::string::npos);
        EXPECT_TRUE(child.output().ends_with("[QUIT]:\n"));
    }
}

}  // namespace
