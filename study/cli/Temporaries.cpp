/*
 * Keeps the paths of temporary files in fixed arrays, so that the signal handler can unlink them
 * without allocating. A slot is emptied when forgotten but not reused, so maxTemporaries bounds
 * all registrations of a run.
 */
#include "study/cli/Temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int maxTemporaries = 12;  // five output files and a gnuplot script for each of four plots
char temporaries[maxTemporaries][4096];
volatile sig_atomic_t temporaryCount = 0;

void removeThenEnd(int number) {
    removeTemporaries();
    // The default action is restored first, so the raised signal ends the process instead of
    // calling this handler again.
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

int registerTemporary(const std::string& path) {
    const int slot = temporaryCount;
    if (slot == maxTemporaries) {
        return -1;
    }
    std::snprintf(temporaries[slot], sizeof temporaries[slot], "%s", path.c_str());
    // Raised only once the path is written, so a handler running in between does not read this
    // slot.
    temporaryCount = slot + 1;
    return slot;
}

void forgetTemporary(int slot) {
    if (slot >= 0) {
        temporaries[slot][0] = '\0';
    }
}
