#pragma once

#include <exception>
#include <string>

namespace study {

// Why the study tool cannot go on, in one line: its one exception type,
// thrown where a fault is found (a law's bounds, a rule of sampling, a
// figure of the command line, a file that cannot be written) and caught
// where it is told: by bst-heights' main, after "bst-heights: ", or by the
// Python module as a Python exception. Here at the bottom so that every
// layer throws the same one.
class Failure : public std::exception {
public:
    explicit Failure(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    // The whole message: a typed NUL does not cut it short, as what() would.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

[[noreturn]] inline void fail(const std::string& message) {
    throw Failure(message);
}

}  // namespace study
