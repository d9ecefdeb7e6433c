#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace study {

// Text for the table, the CSV, the plot scripts and the messages.

// printf into a string of at most 255 characters.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[256];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof buffer} - 1)));
}

// Shortest text that reads back as the same double; empty when undefined.
inline std::string csvNumber(double value) {
    if (std::isnan(value)) {
        return {};
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "42 ms", "3.1 s", "2.5 min", "1.4 h", "3.2 days".
inline std::string roughDuration(double seconds) {
    if (seconds < 1) {
        return format("%.0f ms", seconds * 1e3);
    }
    if (seconds < 120) {
        return format("%.1f s", seconds);
    }
    if (seconds < 2 * 3600) {
        return format("%.1f min", seconds / 60);
    }
    if (seconds < 2 * 86400) {
        return format("%.1f h", seconds / 3600);
    }
    return format("%.3g days", seconds / 86400);
}

// "1 tree", "2 trees".
inline std::string plural(std::int64_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace study
