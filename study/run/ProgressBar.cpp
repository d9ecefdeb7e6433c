/*
 * Turns work done and time elapsed into an estimate of the time left, and prints it as a bar.
 * Progress is weighed by work rather than by trees, since trees differ in cost; the tree count is
 * only shown. draw stores the latest figures and redraw prints from them, so a redraw without new
 * figures still moves with the clock and the law.
 */
#include "study/run/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "study/report/Format.h"

namespace study {

namespace {

// A plain line at most this often, in seconds.
constexpr double lineInterval = 5;

// Rounded to whole seconds before splitting, so 59.6 shows as 0:01:00 and 3725 as 1:02:05.
std::string clock(double seconds) {
    const auto whole = std::llround(seconds);
    return format("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal, Style style, std::int64_t total, double work, const LawProgress* law)
    : out_(terminal), style_(style), total_(total), work_(work), law_(law), start_(std::chrono::steady_clock::now()) {}

double ProgressBar::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double ProgressBar::secondsLeft() const {
    const double now = elapsed();
    // No work at all counts as finished, which also avoids dividing by zero.
    const double fraction = work_ > 0 ? std::min(1.0, workDone_ / work_) : 1;
    double trees = 0;
    if (fraction < 1) {
        // Too small a sample would give a wild estimate, so over a thousandth of the work and half
        // a second must have passed.
        if (fraction <= 0.001 || now <= 0.5) {
            return -1;
        }
        // Assumes the pace so far holds: a quarter done in 10 seconds leaves 10 * 0.75 / 0.25 =
        // 30.
        trees = now * (1 - fraction) / fraction;
    }
    return std::max(trees, law_ != nullptr ? law_->secondsLeft() : 0.0);
}

std::string ProgressBar::line() const {
    const double left = secondsLeft();
    const double now = elapsed();
    // Filled by time: what is done of the time the whole run will take.
    const double fraction = left >= 0 ? now / (now + left) : work_ > 0 ? std::min(1.0, workDone_ / work_) : 0;
    constexpr int width = 30;
    std::string bar(static_cast<std::size_t>(std::clamp(fraction, 0.0, 1.0) * width), '#');
    bar.resize(width, '.');
    std::string text = "[" + bar + "] " + std::to_string(done_) + "/" + std::to_string(total_) + " trees, ";
    if (law_ != nullptr) {
        text += format("exact law %.0f%%, ", 100 * law_->shareDone());
    }
    return text + (left >= 0 ? clock(left) + " left" : "estimating");
}

void ProgressBar::draw(std::int64_t done, double workDone) {
    done_ = done;
    workDone_ = workDone;
    redraw();
}

void ProgressBar::redraw() {
    if (out_ == nullptr) {
        return;
    }
    switch (style_) {
        case Style::InPlace:
            std::fprintf(out_, "\r%s\033[K", line().c_str());
            break;
        case Style::Lines: {
            const double now = elapsed();
            // Nothing is printed until there is an estimate. lastLine_ starts negative, so the
            // first line then comes without waiting for the interval.
            if ((lastLine_ >= 0 && now - lastLine_ < lineInterval) || secondsLeft() < 0) {
                return;
            }
            lastLine_ = now;
            std::fprintf(out_, "%s\n", line().c_str());
            break;
        }
    }
    // A line redrawn in place has no newline to push it out of a buffered stream.
    std::fflush(out_);
}

void ProgressBar::clear() {
    if (out_ == nullptr) {
        return;
    }
    switch (style_) {
        case Style::InPlace:
            std::fprintf(out_, "\r\033[K");
            std::fflush(out_);
            return;
        // Finished lines stay; the next output starts on a line of its own.
        case Style::Lines:
            return;
    }
}

ProgressBar::Style progressStyle(const char* term) {
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0 ? ProgressBar::Style::Lines
                                                                              : ProgressBar::Style::InPlace;
}

}  // namespace study
