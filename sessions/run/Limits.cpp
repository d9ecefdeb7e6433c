/*
 * Turns a set of limits into the kernel's resource limits for a program about to start, and
 * afterwards judges from its wait status, CPU time, peak memory and error text whether one of them
 * stopped it. Zero means no limit throughout: the text helpers print it as "none", the parser
 * reads "none" back to it, and both the setting and the judging skip it. The task count is taken
 * afresh on each call that sets a process limit, so it reflects that moment only.
 */
#include "sessions/run/Limits.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sessions {
namespace {

// The processes and threads its real user runs now: RLIMIT_NPROC counts
// them all, so a program's limit is that many more than this.
std::uint64_t userTasks() {
    std::uint64_t tasks = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // An entry that is no process, or one that ended since it was listed, gives no lines and
        // so adds nothing.
        std::ifstream status(entry.path() / "status");
        bool mine = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Uid:")) {
                unsigned long real = 0;
                std::istringstream(line.substr(4)) >> real;
                // The first number after "Uid:" is the real user. This relies on the kernel
                // writing that line before "Threads:".
                mine = real == getuid();
            } else if (mine && line.starts_with("Threads:")) {
                tasks += std::stoull(line.substr(8));
            }
        }
    }
    return tasks;
}

}  // namespace

std::string bytesText(std::uint64_t bytes) {
    if (bytes == 0) {
        return "none";
    }
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    double value = static_cast<double>(bytes);
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // A whole value is shown without decimals: 2048 gives "2 KiB", 1536 gives "1.5 KiB".
    std::snprintf(text, sizeof text, value == static_cast<double>(static_cast<std::uint64_t>(value)) ? "%.0f %s" : "%.1f %s",
                  value, units[unit]);
    return text;
}

std::string secondsText(std::uint64_t seconds) {
    return seconds == 0 ? "none" : std::to_string(seconds) + " s";
}

std::optional<std::uint64_t> parseSize(const std::string& text) {
    if (text == "none") {
        return 0;
    }
    std::uint64_t value = 0;
    // Stops at the first non-digit, leaving the unit: "64k" gives 64 and "k". A sign, a leading
    // space or a number over 64 bits is an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    const std::string unit(end, text.data() + text.size());
    int shift = 0;
    if (unit == "k" || unit == "K" || unit == "KiB") {
        shift = 10;
    } else if (unit == "M" || unit == "MiB") {
        shift = 20;
    } else if (unit == "G" || unit == "GiB") {
        shift = 30;
    } else if (!unit.empty()) {
        return std::nullopt;
    }
    // Checked before shifting, which would silently drop the high bits: with "G", 2^34 - 1 passes
    // and 2^34 is refused.
    if (value > (UINT64_MAX >> shift)) {
        return std::nullopt;
    }
    return value << shift;
}

ResourceLimits resourceLimits(const Limits& limits) {
    ResourceLimits r;
    const auto add = [&](int resource, std::uint64_t soft, std::uint64_t hard) {
        r.entries[r.count++] = {resource, {static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)}};
    };
    add(RLIMIT_CORE, 0, 0);
    if (limits.memory > 0) {
        add(RLIMIT_DATA, limits.memory, limits.memory);
    }
    if (limits.cpuSeconds > 0) {
        // SIGXCPU at the limit; a program that ignores it is killed a second later.
        add(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
    }
    if (limits.fileSize > 0) {
        add(RLIMIT_FSIZE, limits.fileSize, limits.fileSize);
    }
    // Not enforced for root.
    if (limits.processes > 0 && geteuid() != 0) {
        const std::uint64_t most = userTasks() + limits.processes * (limits.runsAtOnce + 1);
        add(RLIMIT_NPROC, most, most);
    }
    return r;
}

std::optional<std::string> limitThatStopped(const Ended& ended, const Limits& limits, const std::string& errors) {
    const int status = ended.waitStatus;
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // SIGKILL has other senders too, so it counts only once the CPU time reached the limit: with
    // 300 s, a kill at 301 s does, one at 12 s does not.
    if (limits.cpuSeconds > 0 && (signal == SIGXCPU || (signal == SIGKILL && ended.cpuSeconds >= static_cast<double>(limits.cpuSeconds)))) {
        return "stopped at its CPU limit of " + secondsText(limits.cpuSeconds);
    }
    if (limits.fileSize > 0 && signal == SIGXFSZ) {
        return "wrote a file over " + bytesText(limits.fileSize);
    }
    const bool failed = signal != 0 || (WIFEXITED(status) && WEXITSTATUS(status) > 1);
    // First letters are left off so that "Out of memory" and "out of memory" both match.
    const bool saysSo = errors.find("bad_alloc") != std::string::npos ||
                        errors.find("ut of memory") != std::string::npos ||
                        errors.find("annot allocate memory") != std::string::npos;
    // Resident memory leaves out pages reserved but never touched, which RLIMIT_DATA counts, so
    // the peak can stay well below the limit that refused an allocation.
    if (limits.memory > 0 && failed && (2 * ended.peakBytes >= limits.memory || saysSo)) {
        return "stopped at its memory limit of " + bytesText(limits.memory);
    }
    return std::nullopt;
}

}  // namespace sessions
