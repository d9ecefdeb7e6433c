#pragma once

#include <cstring>
#include <string>

// Why the run cannot go on. main prints it after "bst-heights: " and ends
// with status 2; argument errors are all found before any work starts.
struct Failure {
    std::string message;
};

[[noreturn]] inline void fail(const std::string& message) {
    throw Failure{message};
}

inline std::string systemError(int error) {
    return std::strerror(error);
}
