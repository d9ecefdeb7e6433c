#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "study/run/LawProgress.h"
#include "study/run/ProgressBar.h"

namespace study {

namespace {

// What the bar drew, as text.
std::string drawn(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text += static_cast<char>(c);
    }
    return text;
}

// The seconds left the bar's last line says.
int secondsLeftShown(const std::string& text) {
    static const std::regex left(R"((\d+):(\d\d):(\d\d) left)");
    int seconds = -1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), left); it != std::sregex_iterator(); ++it) {
        seconds = std::stoi((*it)[1]) * 3600 + std::stoi((*it)[2]) * 60 + std::stoi((*it)[3]);
    }
    return seconds;
}

// The time left is the longer of the trees' and the exact law's, which are
// worked out side by side: neither ending first leaves the bar at zero.
TEST(ProgressBar, TimeLeftIsTheLongerOfTheTreesAndTheLaw) {
    struct Case {
        const char* what;
        double treesDone;  // of 100, after 0.6 s
        bool lawFinished;  // else a sweep to 10^7, foreseen to take minutes, just begun
        int atLeast;
        int atMost;
    };
    const Case cases[] = {
        {"trees nearly done, the law hardly begun", 99.9, false, 60, 100'000},
        {"the law done, the trees a hundredth done", 1, true, 50, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LawProgress law(10'000'000);
        if (c.lawFinished) {
            law.finished();
        }
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ProgressBar bar(file, ProgressBar::Style::InPlace, 100, 100, &law);
        // Half a second in, the trees' pace is trusted.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        bar.draw(static_cast<std::int64_t>(c.treesDone), c.treesDone);
        const int left = secondsLeftShown(drawn(file));
        std::fclose(file);
        EXPECT_GE(left, c.atLeast);
        EXPECT_LE(left, c.atMost);
    }
}

}  // namespace

}  // namespace study
