#pragma once

#include <thread>
#include <utility>
#include <vector>

namespace threads {

// Threads that are all joined when the set goes out of scope, also when an
// exception leaves it: what a vector of std::jthread does, for standard
// libraries that have no std::jthread yet (libc++ 14).
class JoinedThreads {
public:
    JoinedThreads() = default;
    JoinedThreads(const JoinedThreads&) = delete;
    JoinedThreads& operator=(const JoinedThreads&) = delete;
    ~JoinedThreads() {
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    template <class F, class... Args>
    void start(F&& f, Args&&... args) {
        threads_.emplace_back(std::forward<F>(f), std::forward<Args>(args)...);
    }

private:
    std::vector<std::thread> threads_;
};

}  // namespace threads
