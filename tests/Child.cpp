#include "Child.h"

sessions::Command sampleCommand(const std::string& path) {
    sessions::Command command;
#if defined(SAMPLE_LAUNCHER)
    command.words.push_back(SAMPLE_LAUNCHER);
#endif
    command.words.push_back(path);
#if defined(WINDOWS_PROGRAMS)
    command.crlf = true;
#endif
    return command;
}

sessions::Transcript runThroughPipes(const std::string& path, std::string_view input, std::chrono::milliseconds timeout) {
    sessions::Transcript run = sessions::transcriptOf(sampleCommand(path), input, timeout);
    if (run.stopped != sessions::Transcript::Stop::None) {
        run.output += "<timed out>";
    }
    return run;
}
