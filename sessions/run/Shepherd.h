#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sessions/run/Limits.h"

// The process between bst-check and each program it runs. It starts the
// program in a session of its own (no controlling terminal), in its folder,
// under its limits, and is the reaper of everything the program leaves
// (PR_SET_CHILD_SUBREAPER): whatever the program starts, in its group, in a
// session of its own or orphaned, ends with the run. It reports on one pipe
// and ends everything when its control pipe closes (bst-check is done with
// the run, or has died) or when it is sent SIGTERM (bst-check interrupted).

namespace sessions {

// Everything the new processes need, made before fork: after it only
// system calls are made.
struct Launch {
    std::vector<std::string> argv;  // argv[0] an absolute path
    std::vector<std::string> environment;
    std::string folder;             // its working folder; empty: this one
    bool contained = true;          // see Command: a session, and all it leaves ended; else a group
    ResourceLimits limits;
    int input, output, errors;      // the program's ends of its three pipes
};

// What the shepherd tells, one message a write.
struct Report {
    enum Kind : int { Started, CannotStart, Ended };
    Kind kind;
    int value;  // Started: the program's process id; CannotStart: the errno of exec; Ended: the wait status
    double cpuSeconds;
    std::uint64_t peakBytes;
    int leftBehind;        // processes it left running, which the shepherd then ended
    char leftName[16];     // the name of one of them
};

struct Shepherd {
    pid_t pid = -1;
    int control = -1;  // closing it ends the run
    int reports = -1;  // Report after Report
};

// Throws std::runtime_error when it cannot be made.
Shepherd startShepherd(const Launch& launch);

}  // namespace sessions
