#pragma once

#include <string>

// Temporary files that an interrupted run must not leave behind: on SIGINT,
// SIGTERM or SIGHUP every registered file is removed, then the signal ends
// the process as it would have. Room for a few files only (fixed storage,
// read by the signal handler).
void removeTemporariesOnSignals();
// Removes every registered file now, for a process about to end abruptly
// (safe in a signal handler).
void removeTemporaries();
// The file's slot, or -1 when there is no room left.
int registerTemporary(const std::string& path);
// The file is gone or kept: a signal no longer removes it.
void forgetTemporary(int slot);
