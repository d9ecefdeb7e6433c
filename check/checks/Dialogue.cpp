#include "check/checks/Dialogue.h"

#include <algorithm>

namespace check {

// Why no prompt came from a program that has read all it was given: busy
// for a tenth of the wait or more (a crowded machine gives it no more), it
// is still at work on it; otherwise it waits for more input, after a prompt
// it did not let out.
std::string Dialogue::afterAllRead(double cpuBefore, std::chrono::steady_clock::time_point start) const {
    const double busy = std::max(process_.cpuSeconds() - cpuBefore, 0.0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (busy > waited / 10) {
        return ", still at work with its input all read (" + duration(busy) + " of CPU)";
    }
    return ", while it waits with its input all read: is its output flushed before it reads?";
}

bool Dialogue::answer(std::string_view typed, std::size_t prompts, std::chrono::milliseconds timeout, bool keep) {
    process_.forget(0);
    std::size_t seen = 0;  // prompts arrived
    const double cpuBefore = process_.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + timeout;
    // Queued, and written as the program reads, so that a program
    // answering as it reads cannot fill both pipes.
    process_.send(typed);
    std::size_t scanned = 0;  // prompts before this byte are counted
    bool arrived = true;
    while (seen < prompts) {
        if (const Process::Read r = process_.readSome(deadline); r != Process::Read::Data) {
            if (r == Process::Read::End) {
                ended_ = ", the program ended: " + process_.describe(process_.wait(timeout));
            } else if (process_.running() && process_.unread() == 0) {
                ended_ = afterAllRead(cpuBefore, start);
            }
            arrived = false;
            break;
        }
        const std::string& out = process_.output();
        for (std::size_t at = out.find(letterPrompt_, scanned); at != std::string::npos && seen < prompts;
             at = out.find(letterPrompt_, scanned)) {
            ++seen;
            scanned = at + letterPrompt_.size();
        }
        scanned = std::max(scanned, out.size() - std::min(out.size(), letterPrompt_.size() - 1));
        if (!keep) {
            const std::size_t unscanned = out.size() - scanned;
            process_.forget(std::max(unscanned, letterPrompt_.size()));
            scanned = process_.output().size() - unscanned;
        }
    }
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds_ = arrived ? std::max(process_.cpuSeconds() - cpuBefore, 0.0) : 0;
    return arrived;
}

}  // namespace check
