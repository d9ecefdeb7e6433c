/*
 * Carries output to disk in three steps: the constructor picks a descriptor, write fills it, and
 * commit puts the result in place. An empty temporary_ marks a target written directly, which
 * commit merely closes; unnamed_ marks a temporary file that has no name to remove yet. The
 * destructor runs discard, which clears up what an uncommitted or failed run leaves.
 */
#include "study/run/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "study/run/ExitStatus.h"
#include "study/run/Temporaries.h"

namespace study {

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // A signal that arrives before any byte is written is no failure: the same range is tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Makes a rename in `folder` survive a crash. A file system that cannot
// sync a folder (EINVAL) has nothing more to do.
void syncFolder(const std::string& folder, const std::string& target) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot write " + target + ": " + systemError(errno));
    }
    const int synced = fsync(fd);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    close(fd);
    if (synced != 0 && error != EINVAL) {
        fail("cannot write " + target + ": " + systemError(error));
    }
}

// An unnamed file in `folder` that can be given a name later, or -1 where
// the file system makes none (O_TMPFILE) or /proc cannot name it.
int unnamedFile(const std::string& folder) {
    if (access("/proc/self/fd", X_OK) != 0) {
        return -1;
    }
    return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
    if (target_ == "-") {
        // A duplicate, so that closing fd_ leaves the process's own standard output open.
        fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) {
            fail("cannot write to standard output: " + systemError(errno));
        }
        return;
    }
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022, a
    // new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
    std::filesystem::path destination(target_);
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            fail("cannot write " + target_ + ": it is a directory");
        }
        if (!S_ISREG(info.st_mode)) {
            fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) {
                fail("cannot write " + target_ + ": " + systemError(errno));
            }
            return;
        }
        if (access(target_.c_str(), W_OK) != 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        // Links are resolved first, since rename would replace the link itself.
        destination = std::filesystem::canonical(destination);
        mode_ = info.st_mode & 07777;
    }
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    // In the target's own folder, because rename cannot cross file systems: out/a.csv gives
    // out/.a.csv.XXXXXX.
    std::string pattern = (folder / std::string(".").append(destination.filename().string()).append(".XXXXXX")).string();
    fd_ = unnamedFile(folder.string());
    unnamed_ = fd_ >= 0;
    if (!unnamed_) {
        fd_ = createTemporary(pattern, slot_);
    }
    if (fd_ < 0) {
        fail("cannot write " + target_ + ": " + systemError(errno));
    }
    destination_ = destination.string();
    folder_ = folder.string();
    // After createTemporary this is the file's real name; for an unnamed file it is still the
    // pattern, which commit fills in.
    temporary_ = pattern;
}

void OutputFile::write(const std::string& content) {
    if (!writeAll(fd_, content)) {
        fail("cannot write " + target_ + ": " + systemError(errno));
    }
}

void OutputFile::commit() {
    // A replaced file keeps its permissions; a new one gets the usual. Its
    // data reach the disk before its name does.
    if (!temporary_.empty()) {
        // Both kinds of temporary file are created with mode 0600, so the final mode is set before
        // the target's name points at it.
        fchmod(fd_, mode_);
        if (fsync(fd_) != 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        if (unnamed_ && nameTemporary(fd_, temporary_, slot_) != 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        // From here the file has a name, so if a later step fails, discard must unlink it.
        unnamed_ = false;
    }
    const int closed = close(fd_);
    // Cleared before the result is checked, so that discard never closes the descriptor twice.
    fd_ = -1;
    if (closed != 0) {
        fail("cannot write " + target_ + ": " + systemError(errno));
    }
    if (temporary_.empty()) {
        return;
    }
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        fail("cannot write " + target_ + ": " + systemError(errno));
    }
    forgetTemporary(slot_);
    temporary_.clear();
    // The target is already replaced by now: a failure here is reported, but discard has nothing
    // left to undo.
    syncFolder(folder_, target_);
}

// Does nothing after a completed commit, and may be called twice. An unnamed file vanishes with
// its descriptor, so only a named one is unlinked.
void OutputFile::discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty() && !unnamed_) {
        unlink(temporary_.c_str());
        forgetTemporary(slot_);
    }
    temporary_.clear();
}

}  // namespace study
