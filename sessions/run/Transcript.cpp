/*
 * Runs a program once, from its start to a filled-in record: the input is sent and closed, output
 * is read until it ends or a bound is passed, and the outcome is then asked of the process.
 */
#include "sessions/run/Transcript.h"

namespace sessions {

Transcript transcriptOf(const Launch& launch, std::string_view input, std::chrono::milliseconds timeout,
                        std::size_t outputLimit) {
    Process process(launch);
    process.send(input);
    process.closeInput();
    Transcript t;
    t.deadline = timeout;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Process::Read read;
    // However it answers a long input, what it holds is bounded.
    constexpr std::size_t mostHeld = std::size_t{512} << 20;
    // The bounds are tested after a read that brought data, so an end or a timeout is not taken
    // for too much output.
    while ((read = process.readSome(deadline)) == Process::Read::Data && process.writtenAfterInput() <= outputLimit &&
           process.output().size() <= mostHeld) {
    }
    if (read == Process::Read::End) {
        t.status = process.wait(timeout);
        if (t.status < 0) {
            t.stopped = Transcript::Stop::Deadline;  // its output ended, but not the program
        }
    } else {
        t.stopped = read == Process::Read::Timeout ? Transcript::Stop::Deadline : Transcript::Stop::TooMuchOutput;
        t.unread = process.unread();
        // The result is dropped, so the status stays -1 for a stopped run.
        process.wait(std::chrono::milliseconds(0));
    }
    t.ending = process.describe(t.status);
    t.limit = process.limitHit();
    t.leftBehind = process.leftBehind();
    t.leftName = process.leftName();
    t.errors = process.errorsGlimpse();
    t.output = process.output();
    return t;
}

}  // namespace sessions
