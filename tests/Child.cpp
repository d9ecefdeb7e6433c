/*
 * Builds the command that starts a program under test, and runs it to a transcript whose output
 * shows when the run was stopped early.
 */
#include "Child.h"

check::Command sampleCommand(const std::string& path) {
    check::Command command;
#if defined(SAMPLE_LAUNCHER)
    command.words.push_back(SAMPLE_LAUNCHER);
#endif
    // The path goes after any launcher, which receives it as its argument.
    command.words.push_back(path);
#if defined(WINDOWS_PROGRAMS)
    command.crlf = true;
#endif
    return command;
}

check::Transcript runThroughPipes(const std::string& path, std::string_view input, std::chrono::milliseconds timeout) {
    check::Transcript run = check::transcriptOf(sampleCommand(path), input, timeout);
    if (run.stopped != check::Transcript::Stop::None) {
        run.output += "<timed out>";
    }
    return run;
}
