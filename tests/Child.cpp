/*
 * Turns a program's path into a launch and runs it to a transcript.
 */
#include "Child.h"

sessions::Launch sampleLaunch(const std::string& path) {
    sessions::Launch launch;
#if defined(SAMPLE_LAUNCHER)
    // Must precede the path, which then becomes the launcher's argument.
    launch.words.push_back(SAMPLE_LAUNCHER);
#endif
    launch.words.push_back(path);
#if defined(WINDOWS_PROGRAMS)
    launch.crlf = true;
#endif
    return launch;
}

sessions::Transcript runThroughPipes(const std::string& path, std::string_view input, std::chrono::milliseconds timeout) {
    sessions::Transcript run = sessions::transcriptOf(sampleLaunch(path), input, timeout);
    // Every stop but None gets the marker, appended after the output already collected.
    if (run.stopped != sessions::Transcript::Stop::None) {
        run.output += "<timed out>";
    }
    return run;
}
