#pragma once

#include <cstring>
#include <exception>
#include <new>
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

// The line a failure is reported with, after "bst-heights: ".
inline std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.message;
    } catch (const std::bad_alloc&) {
        return "out of memory; try smaller sizes or fewer --threads";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown failure";
    }
}
