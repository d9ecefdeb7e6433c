#pragma once

#include <sys/types.h>

#include <cstdint>

#include "sessions/spawn/Spawn.h"

// The process between a program's runner and the program. It starts the
// program as its Spawn says (a contained one in a session, folder and
// limits of its own) and, for a contained program, is the reaper of
// everything the program leaves (PR_SET_CHILD_SUBREAPER): whatever the
// program starts, in its group, in a session of its own or orphaned, ends
// with the run. It reports on one pipe and ends everything when its
// control pipe closes (the runner is done with the run, or has died) or
// when it is sent SIGTERM (the runner interrupted).

namespace sessions {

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

// A shepherd that starts `program` with `pipes` as its standard input,
// output and error (the program's ends of them). Contained, it ends and
// counts all the program leaves; otherwise the program's own process
// group only. Made with a fork, after which only system calls are made
// (`program` is ready to start). Throws std::runtime_error when it cannot
// be made.
Shepherd startShepherd(const Spawn& program, bool contained, const int (&pipes)[3]);

}  // namespace sessions
