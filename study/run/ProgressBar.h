#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "study/run/LawProgress.h"

namespace study {

// The run's progress on a terminal: trees done of the total, the exact
// law's share when it is worked out, and the time left, the longer of the
// trees' and the law's (they are worked out side by side). Where the
// terminal takes escape codes, one line redrawn in place; where TERM is
// dumb or unset, a plain line every few seconds.
class ProgressBar {
public:
    enum class Style {
        InPlace,  // \r and erase-to-end-of-line
        Lines,    // plain lines, no escape codes
    };

    // Drawn on `terminal`, or nowhere when it is null; `law` is null when
    // no exact law is worked out.
    ProgressBar(std::FILE* terminal, Style style, std::int64_t total, double work, const LawProgress* law);

    // `done` trees of the total, `workDone` of their work, are done.
    void draw(std::int64_t done, double workDone);
    // Drawn again with the trees as last told: while only the law is left.
    void redraw();
    // The line gone, for what the run writes next.
    void clear();

private:
    double elapsed() const;
    // The seconds left, or negative while there is too little to go on.
    double secondsLeft() const;
    std::string line() const;

    std::FILE* out_;
    Style style_;
    std::int64_t total_;
    double work_;
    const LawProgress* law_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t done_ = 0;
    double workDone_ = 0;
    double lastLine_ = -1;  // when the last plain line was written
};

// The style the terminal named by TERM (`term`, null when unset) takes.
ProgressBar::Style progressStyle(const char* term);

}  // namespace study
