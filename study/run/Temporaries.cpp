/*
 * Keeps a fixed table of temporary paths that a signal handler can walk without allocating or
 * locking. Creating or naming a file fills a slot while the ending signals are blocked, and
 * forgetTemporary blanks it. Slots are not reused: the count only grows, so the limit is on files
 * registered over the whole process, not on those alive at once.
 */
#include "study/run/Temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace study {

namespace {

constexpr int maxTemporaries = 12;  // five output files and a gnuplot script for each of four plots
char temporaries[maxTemporaries][4096];
volatile sig_atomic_t temporaryCount = 0;

void removeThenEnd(int number) {
    removeTemporaries();
    // With the default action restored, raising the signal again ends the process by that signal,
    // which is what its parent then sees.
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void removeTemporaries() {
    for (int i = 0; i < temporaryCount; ++i) {
        // A blank path is a forgotten slot.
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
    // Raised after the path is written, so that a handler never reads a half-filled slot.
    temporaryCount = slot + 1;
    return slot;
}

// SIGINT, SIGTERM and SIGHUP held back from this thread while it lives, so
// that none comes between making a file and registering it.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &ending, &before_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    // Puts back the mask found on entry instead of unblocking, so signals the caller had already
    // blocked stay blocked.
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_{};
};

// The pattern's XXXXXX replaced by six random letters and digits.
void fillPattern(std::string& pattern) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    // If the system gives no random bytes, six bytes of the clock's count stand in; a clash of
    // names is then settled by the retry in nameTemporary.
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(random, &now, sizeof random);
    }
    for (std::size_t i = 0; i < sizeof random; ++i) {
        // The last six characters are overwritten whatever they hold, so a pattern can be filled
        // again. The modulus is 62, leaving out the closing null: byte 200 gives 200 % 62 = 14,
        // the letter O.
        pattern[pattern.size() - sizeof random + i] = letters[random[i] % (sizeof letters - 1)];
    }
}

}  // namespace

int createTemporary(std::string& pattern, int& slot) {
    const SignalsHeld held;
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    // Saved so that registering cannot change the error the caller reports.
    const int error = errno;
    slot = fd >= 0 ? registerTemporary(pattern) : -1;
    errno = error;
    return fd;
}

int nameTemporary(int fd, std::string& pattern, int& slot) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    const SignalsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fillPattern(pattern);
        // The /proc entry is a link, so it must be followed to reach the open file. Unlike rename,
        // linkat refuses a name already taken, and another is tried.
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            slot = registerTemporary(pattern);
            return 0;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    // After 100 taken names, errno is still EEXIST for the caller.
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0) {
        // One byte is enough to make removeTemporaries pass the slot over; a slot of -1 was never
        // registered.
        temporaries[slot][0] = '\0';
    }
}

}  // namespace study
