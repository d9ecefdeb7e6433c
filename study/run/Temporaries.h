#pragma once

#include <string>

namespace study {

// Temporary files that an interrupted run must not leave behind: on SIGINT,
// SIGTERM or SIGHUP every registered file is removed, then the signal ends
// the process as it would have. Room for a few files only (fixed storage,
// read by the signal handler).
void removeTemporariesOnSignals();
// Removes every registered file now, for a process about to end abruptly
// (safe in a signal handler).
void removeTemporaries();
// Creates the file that `pattern` names (its last six characters XXXXXX,
// replaced by mkostemp) and registers it, with the signals above held
// back in between, so that no signal can leave it unregistered. Returns
// its descriptor (-1 and errno on failure) and sets `slot` (-1 when there
// is no room left: the file is then not removed on a signal).
int createTemporary(std::string& pattern, int& slot);
// Gives the unnamed file open on `fd` (made with O_TMPFILE, which nothing
// outlives, not even SIGKILL) the name `pattern` makes (its last six
// characters XXXXXX, replaced by ones that name no file yet), through
// /proc/self/fd, and registers it, with the signals above held back in
// between. Returns 0, or -1 and errno; sets `slot` as createTemporary does.
int nameTemporary(int fd, std::string& pattern, int& slot);
// The file is gone or kept: a signal no longer removes it.
void forgetTemporary(int slot);

}  // namespace study
