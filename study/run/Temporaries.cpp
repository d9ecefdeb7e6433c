/*
 * Keeps the paths of unfinished files in static arrays that a signal handler can walk without
 * allocating. Creating a file takes the next slot, and forgetting it blanks the slot without
 * freeing it, so the count only grows and slot numbers stay valid.
 */
#include "study/run/Temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace study {

namespace {

constexpr int maxTemporaries = 12;  // five output files and a gnuplot script for each of four plots
char temporaries[maxTemporaries][4096];
volatile sig_atomic_t temporaryCount = 0;

void removeThenEnd(int number) {
    removeTemporaries();
    // With the default action back, the raised signal ends the process, and its parent sees death
    // by that signal.
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void removeTemporaries() {
    for (int i = 0; i < temporaryCount; ++i) {
        if (temporaries[i][0] != '\0') {
            unlink(temporaries[i]);
        }
    }
}

void removeTemporariesOnSignals() {
    signal(SIGINT, removeThenEnd);
    signal(SIGTERM, removeThenEnd);
    signal(SIGHUP, removeThenEnd);
}

namespace {

int registerTemporary(const std::string& path) {
    const int slot = temporaryCount;
    if (slot == maxTemporaries) {
        return -1;
    }
    std::snprintf(temporaries[slot], sizeof temporaries[slot], "%s", path.c_str());
    // Raised after the path is written, so removeTemporaries does not reach a half-filled slot.
    temporaryCount = slot + 1;
    return slot;
}

}  // namespace

int createTemporary(std::string& pattern, int& slot) {
    sigset_t ending, before;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    // Saved because the calls below may change errno, which the caller reads on failure.
    const int error = errno;
    slot = fd >= 0 ? registerTemporary(pattern) : -1;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void forgetTemporary(int slot) {
    if (slot >= 0) {
        temporaries[slot][0] = '\0';
    }
}

}  // namespace study
