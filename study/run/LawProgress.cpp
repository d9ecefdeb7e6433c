#include "study/run/LawProgress.h"

#include <algorithm>

#include "study/math/SweepCost.h"

namespace study {

namespace {

// The foreseen seconds the levels done must reach before their pace is
// trusted: the first levels are too short to time.
constexpr double timedEnough = 0.2;

}  // namespace

LawProgress::LawProgress(std::int64_t maxSize)
    : foreseen_(foreseenSweepSeconds(maxSize)), start_(std::chrono::steady_clock::now()) {}

double LawProgress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void LawProgress::visited(int h) {
    const double now = elapsed();
    std::lock_guard lock(mutex_);
    level_ = h;
    const double done = foreseen_[std::min<std::size_t>(static_cast<std::size_t>(h), foreseen_.size() - 1)];
    if (done >= timedEnough) {
        pace_ = now / done;
    }
}

void LawProgress::finished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
}

double LawProgress::shareDone() const {
    std::lock_guard lock(mutex_);
    if (finished_) {
        return 1;
    }
    const double total = foreseen_.back();
    const auto reached = static_cast<std::size_t>(std::max(level_, 0));
    return total > 0 ? foreseen_[std::min(reached, foreseen_.size() - 1)] / total : 0;
}

double LawProgress::secondsLeft() const {
    const double now = elapsed();
    std::lock_guard lock(mutex_);
    if (finished_) {
        return 0;
    }
    // Counted down from the pace of the last level visited, but never below
    // what the levels after the one under way are foreseen to take.
    const std::size_t next = std::min(static_cast<std::size_t>(level_ + 1), foreseen_.size() - 1);
    const double total = foreseen_.back();
    return std::max({total * pace_ - now, (total - foreseen_[next]) * pace_, 0.0});
}

}  // namespace study
