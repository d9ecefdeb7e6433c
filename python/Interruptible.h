#pragma once

// A long call that Ctrl-C stops: the work runs on a thread of its own while
// the calling thread, without the GIL, looks for a pending signal about 20
// times a second. A signal's exception (KeyboardInterrupt) sets `stop`,
// which the work reads between steps and leaves by throwing; once it has
// ended, its thread joined, the exception is raised in Python.
#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <utility>

namespace study {

// What work throws to leave early once `stop` is set.
struct Stopped {};

// work(stop)'s result, or the exception a signal raised while it ran.
template <class Work>
auto interruptible(Work work) {
    std::atomic<bool> stop{false};
    auto result = std::async(std::launch::async, [&] { return work(std::as_const(stop)); });
    std::optional<pybind11::error_already_set> raised;
    {
        const pybind11::gil_scoped_release unlocked;
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (raised) {
                continue;
            }
            const pybind11::gil_scoped_acquire locked;
            if (PyErr_CheckSignals() != 0) {
                raised.emplace();  // takes the pending exception
                stop = true;
            }
        }
    }
    if (raised) {
        throw *raised;  // the work has ended; however it ended is not the answer
    }
    return result.get();
}

// A step of the work: leaves it once `stop` is set.
inline void leaveIfStopped(const std::atomic<bool>& stop) {
    if (stop) {
        throw Stopped{};
    }
}

}  // namespace study
