#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "sessions/run/Process.h"

// A whole run of a program: `input` written to it and closed, and
// everything it writes within the deadline, or until it has written
// `outputLimit` bytes since it last took some of its input.

namespace sessions {

struct Transcript {
    enum class Stop { None, Deadline, TooMuchOutput };
    std::string output;
    int status = -1;  // as Process::wait; -1 when stopped
    Stop stopped = Stop::None;
    std::chrono::milliseconds deadline{0};
    std::string ending;          // how it ended, in words (Process::describe)
    std::optional<std::string> limit;  // the limit that stopped it
    std::size_t unread = 0;      // its input left unread when it was stopped
    int leftBehind = 0;          // processes it left running
    std::string leftName;
    std::string errors;          // Process::errorsGlimpse
};
Transcript transcriptOf(const Launch& launch, std::string_view input, std::chrono::milliseconds timeout,
                        std::size_t outputLimit = std::numeric_limits<std::size_t>::max());

}  // namespace sessions
