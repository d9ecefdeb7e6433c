#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "sessions/run/Process.h"
#include "sessions/run/Transcript.h"

// A real program on pipes, as the tests start it (sessions/run/Process.h:
// every wait has a deadline). Built with SAMPLE_LAUNCHER, the program is
// started through that loader (Wine); built for WINDOWS_PROGRAMS, the CRLF
// line ends that a Windows program writes are read as LF.
sessions::Launch sampleLaunch(const std::string& path);

class Child : public sessions::Process {
public:
    explicit Child(const std::string& path) : Process(sampleLaunch(path)) {}
};

// Runs the program with `input` written to a pipe and closed, and collects
// everything it writes within the deadline; past it, "<timed out>" ends the
// output and the status is -1.
sessions::Transcript runThroughPipes(const std::string& path, std::string_view input,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
