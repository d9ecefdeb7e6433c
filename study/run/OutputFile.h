#pragma once

#include <sys/types.h>

#include <string>

namespace study {

// The tool's output files, each written whole or not at all.

// Writes all of `content`, resuming after partial writes; false with errno
// set when the descriptor refuses.
bool writeAll(int fd, const std::string& content);

// A file written whole or not at all: the content goes to a temporary file
// beside the target, which replaces the target only once it is complete and
// on disk, so that a crash leaves the old file or the new one, never an
// empty one. The temporary file has no name until then (O_TMPFILE, where
// the file system has it), so that a process killed even by SIGKILL leaves
// nothing beside the target. Opened before the run starts, so a target that cannot be
// written is reported before any work is done. A target that is not a
// regular file (/dev/stdout, a pipe) is written directly, since there is no
// file to replace, and so is "-", standard output; a symbolic link is
// followed, so the file it names is replaced.
class OutputFile {
public:
    // Opens the temporary file, or the target itself when it is not a
    // regular file; fails (Failure) when the target cannot be written.
    explicit OutputFile(std::string target);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    int fd() const { return fd_; }
    // Whether what is written goes to a temporary file that then replaces
    // the target, and so can be read back before it does.
    bool replacesTarget() const { return !temporary_.empty(); }

    void write(const std::string& content);
    // Replaces the target with what was written: the temporary file synced
    // to disk, renamed over the target, and its folder synced after.
    void commit();
    // Drops what was written; the target stays as it was.
    void discard();

private:
    std::string target_;
    std::string destination_;
    std::string folder_;  // the destination's
    std::string temporary_;  // its name, or the pattern of the one it will have
    bool unnamed_ = false;
    mode_t mode_ = 0644;
    int fd_ = -1;
    int slot_ = -1;
};

}  // namespace study
