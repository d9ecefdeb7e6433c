#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "threads/JoinedThreads.h"

// Work spread over threads of its own and waited for on the calling
// thread, which meanwhile ticks (a progress bar, a look for Ctrl-C). At the
// first exception, a piece's or the tick's, every piece is told to stop,
// and that exception is thrown to the waiter once all have returned.

namespace threads {

// A piece of the work: returns when done, or soon after `stop` is set.
using Work = std::function<void(const std::atomic<bool>& stop)>;

class Workers {
public:
    // Starts each piece on a thread of its own.
    explicit Workers(std::vector<Work> pieces);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Tells every piece still running to stop, and joins it.
    ~Workers();

    // Calls tick() about ten times a second until every piece has
    // returned; throws the first exception a piece or the tick threw.
    void wait(const std::function<void()>& tick = {});

private:
    void run(const Work& piece);
    void keepFirst(std::exception_ptr error);  // with mutex_ held

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::size_t running_;
    std::exception_ptr failure_;
    JoinedThreads threads_;  // last: joined before the state they use goes
};

// Calls task(worker, i) for each i from 0 to count - 1 on `workers`
// threads, each taking the next i as it is free, and tick() about ten times
// a second on this one, as Workers::wait. A task that returns false stops
// them too: no task begins after it, and runTasks returns once the others
// have finished theirs.
using Task = std::function<bool(unsigned worker, std::int64_t i)>;
void runTasks(std::int64_t count, unsigned workers, const Task& task, const std::function<void()>& tick = {});

}  // namespace threads
