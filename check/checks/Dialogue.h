#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "check/checks/Check.h"

namespace check {

// A program driven a command at a time: what is typed is sent, and its
// answer read up to the prompt for the next letter (the table's), within
// a deadline and timed.
class Dialogue {
public:
    Dialogue(const Launch& command, std::string letterPrompt)
        : process_(command), letterPrompt_(std::move(letterPrompt)) {}

    // Sends `typed`, then reads until `prompts` more prompts for a letter
    // have arrived; false when the deadline passes or the output ends
    // first. Without `keep`, only the last bytes of the answer are held.
    bool answer(std::string_view typed, std::size_t prompts, std::chrono::milliseconds timeout, bool keep = true);
    // What the last answer wrote (all of it, when kept).
    const std::string& reply() const { return process_.output(); }
    // How long the last answer took, from sending to its last prompt, and
    // the CPU time the program took for it.
    double seconds() const { return seconds_; }
    double cpuSeconds() const { return cpuSeconds_; }
    // Why the last answer did not come, when that can be told: ", the
    // program ended: stopped at its memory limit of 2 GiB", or that it waits
    // for input (its prompt not flushed); empty otherwise.
    const std::string& ended() const { return ended_; }

    Process& process() { return process_; }

private:
    std::string afterAllRead(double cpuBefore, std::chrono::steady_clock::time_point start) const;

    Process process_;
    std::string letterPrompt_;
    double seconds_ = 0;
    double cpuSeconds_ = 0;
    std::string ended_;
};

}  // namespace check
