#pragma once

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "study/math/Failure.h"

namespace study {

// The statuses a run ends with, beside 0: a plot not drawn, a failure
// (reported in one line), and a height that a tree built by insertion
// contradicts.
constexpr int statusNoPlot = 1;
constexpr int statusFailed = 2;
constexpr int statusMismatch = 3;

inline std::string systemError(int error) {
    return std::strerror(error);
}

// The line a failure ends a run with, after "bst-heights: ", and with
// statusFailed: argument errors are all found before any work starts.
inline std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::bad_alloc&) {
        return "out of memory; try smaller sizes or fewer --threads";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace study
