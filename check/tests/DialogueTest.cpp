#include <gtest/gtest.h>

#include "check/checks/Dialogue.h"

namespace check {
namespace {

// A prompt that never comes from a program that has read all it was given:
// busy, it is said to be still at work; idle, to wait for input it has not
// asked for where it can be seen.
TEST(Dialogue, TellsWorkFromWaitingWhenNoPromptComes) {
    const struct {
        const char* script;
        const char* said;
    } cases[] = {
        {"read x; while :; do :; done", "still at work with its input all read"},
        {"read x; exec sleep 30", "while it waits with its input all read: is its output flushed"},
    };
    for (const auto& c : cases) {
        Launch launch;
        launch.words = {"sh", "-c", c.script};
        Dialogue d(launch, "Your choice is: ");
        EXPECT_FALSE(d.answer("e 1000\n", 1, std::chrono::seconds(1)));
        EXPECT_NE(d.ended().find(c.said), std::string::npos) << c.script << ": " << d.ended();
    }
}

}  // namespace
}  // namespace check
