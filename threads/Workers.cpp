/*
 * Runs pieces of work on their own threads while the caller waits and ticks. Each piece ends by
 * recording its exception and lowering running_ under mutex_, which wakes the waiter. runTasks
 * builds on this with pieces that draw indices from one shared counter.
 */
#include "threads/Workers.h"

#include <chrono>
#include <utility>

namespace threads {

Workers::Workers(std::vector<Work> pieces) : running_(pieces.size()) {
    try {
        for (Work& piece : pieces) {
            threads_.start([this, piece = std::move(piece)] { run(piece); });
        }
    } catch (...) {
        // A throwing constructor skips ~Workers, so without this the join in threads_ could wait
        // forever.
        stop_ = true;  // the threads started end soon and are joined
        throw;
    }
}

Workers::~Workers() {
    stop_ = true;
}

void Workers::run(const Work& piece) {
    std::exception_ptr error;
    try {
        piece(stop_);
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    if (error) {
        keepFirst(std::move(error));
    }
    --running_;
    finished_.notify_all();
}

void Workers::keepFirst(std::exception_ptr error) {
    if (!failure_) {
        failure_ = std::move(error);
    }
    stop_ = true;
}

void Workers::wait(const std::function<void()>& tick) {
    std::unique_lock lock(mutex_);
    while (!finished_.wait_for(lock, std::chrono::milliseconds(100), [&] { return running_ == 0; })) {
        if (tick && !stop_) {
            // Unlocked, so pieces can finish during a tick; its exception is held back until
            // running_ is 0.
            lock.unlock();
            std::exception_ptr ticked;
            try {
                tick();
            } catch (...) {
                ticked = std::current_exception();
            }
            lock.lock();
            if (ticked) {
                keepFirst(std::move(ticked));
            }
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void runTasks(std::int64_t count, unsigned workers, const Task& task, const std::function<void()>& tick) {
    std::atomic<std::int64_t> next{0};
    std::atomic<bool> declined{false};  // a task returned false
    std::vector<Work> pieces;
    for (unsigned w = 0; w < workers; ++w) {
        pieces.emplace_back([&, w](const std::atomic<bool>& stop) {
            // With count 3 and two workers, 0, 1 and 2 are run; drawing 3 and 4 ends the loops.
            for (std::int64_t i; !stop && !declined && (i = next.fetch_add(1)) < count;) {
                if (!task(w, i)) {
                    declined = true;
                }
            }
        });
    }
    // Declared after next and declined, so its threads are joined before those go.
    Workers crew(std::move(pieces));
    crew.wait(tick);
}

}  // namespace threads
