#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace study {

// How far the exact law's sweep has come: told at each level by the thread
// that works it out, read by the progress bar. Its time left is the
// sweep's foreseen seconds still ahead (SweepCost.h), at the pace of the
// levels done so far against their foreseen seconds: honest from the
// start, and closer as the sweep goes.
class LawProgress {
public:
    // A sweep up to maxSize, starting now.
    explicit LawProgress(std::int64_t maxSize);

    // From the sweep's thread: level h is visited.
    void visited(int h);
    // From the sweep's thread: the law is worked out.
    void finished();

    // The share of the foreseen work done, 0 to 1.
    double shareDone() const;
    double secondsLeft() const;

private:
    double elapsed() const;

    std::vector<double> foreseen_;  // [h]: seconds until level h is visited
    std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    int level_ = -1;
    double pace_ = 1;  // seconds taken per second foreseen
    bool finished_ = false;
};

}  // namespace study
