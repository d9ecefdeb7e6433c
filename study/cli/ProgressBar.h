/*
 * Redraws a single terminal line, each time returning to its start and erasing what is left of the
 * old text. The clock starts at construction, so the bar belongs just before the work it times.
 * Trees are only counted on the line; the filled part and the time left follow the share of work
 * done.
 */
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// One line on a terminal, redrawn in place: trees done, of total, time left.
class ProgressBar {
public:
    // Drawn on `terminal`, or nowhere when it is null.
    ProgressBar(std::FILE* terminal, std::int64_t total, double work)
        : out_(terminal), total_(total), work_(work), start_(std::chrono::steady_clock::now()) {}

    // `done` trees of the total, `workDone` of the work, are done.
    void draw(std::int64_t done, double workDone) const {
        if (out_ == nullptr) {
            return;
        }
        // Capped at 1 so that work beyond the total cannot overfill the bar; a total of 0 gives an
        // empty bar instead of a division by zero.
        const double fraction = work_ > 0 ? std::min(1.0, workDone / work_) : 0;
        constexpr int width = 30;
        // Rounded down, so the bar is full only at the end: 0.99 fills 29 of 30.
        const int filled = static_cast<int>(fraction * width);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(width, '.');
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::string left = "estimating";
        // Too early a figure would swing wildly, and a fraction of 0 would divide by zero. After
        // 60 s at 0.25, 60 * 0.75 / 0.25 = 180 s remain: "0:03:00 left".
        if (fraction > 0.001 && elapsed > 0.5) {
            const auto seconds = std::llround(elapsed * (1 - fraction) / fraction);
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld left", seconds / 3600, seconds / 60 % 60,
                          seconds % 60);
            left = buffer;
        }
        std::fprintf(out_, "\r[%s] %lld/%lld trees, %s\033[K", bar.c_str(), static_cast<long long>(done),
                     static_cast<long long>(total_), left.c_str());
        std::fflush(out_);
    }

    void note(const char* text) const {
        if (out_ != nullptr) {
            std::fprintf(out_, "\r%s\033[K", text);
            std::fflush(out_);
        }
    }

    void clear() const {
        if (out_ != nullptr) {
            std::fprintf(out_, "\r\033[K");
            std::fflush(out_);
        }
    }

private:
    std::FILE* out_;
    std::int64_t total_;
    double work_;
    std::chrono::steady_clock::time_point start_;
};

