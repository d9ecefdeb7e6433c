#include "study/run/Gnuplot.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <utility>

#include "sessions/spawn/Spawn.h"
#include "study/run/ExitStatus.h"
#include "study/run/Temporaries.h"
#include "study/run/WholePlot.h"

namespace study {

namespace {

// The script in a temporary file, removed when this goes (or on a signal).
class ScriptFile {
public:
    ScriptFile() : path_((std::filesystem::temp_directory_path() / "bst-heights-XXXXXX").string()) {
        int slot = -1;
        fd_ = createTemporary(path_, slot);
        if (fd_ >= 0) {
            slot_ = slot;
        }
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    ~ScriptFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (slot_ != -2) {
            unlink(path_.c_str());
            forgetTemporary(slot_);
        }
    }

    // The script written whole, or a Failure saying why not.
    void write(const std::string& script) {
        if (fd_ < 0) {
            fail("cannot write the gnuplot script: " + systemError(errno));
        }
        const bool written = writeAll(fd_, script);
        const int error = errno;
        close(fd_);
        fd_ = -1;
        if (!written) {
            fail("cannot write the gnuplot script: " + systemError(error));
        }
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    int slot_ = -2;  // -2: no file made
};

// Starts gnuplot on the script with its output to `out` and its messages
// to `errors`; 0 with the child's pid, or the error. Its arguments go
// straight to it, never through a shell.
int spawnGnuplot(const std::string& scriptPath, int out, int errors, pid_t& pid) {
    sessions::Spawn::Plan plan;
    plan.words = {"gnuplot", scriptPath};
    plan.input = sessions::Spawn::nullDevice;
    plan.output = out;
    plan.errors = errors;
    return sessions::Spawn(std::move(plan)).start(pid);
}

// Everything until end of file, then closes it.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// gnuplot's own report, cut to its first line that says something.
std::string firstMessage(const std::string& messages) {
    std::istringstream lines(messages);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t^") != std::string::npos) {
            return line;
        }
    }
    return {};
}

}  // namespace

void runGnuplot(const std::string& script, PlotFormat format, OutputFile& output) {
    ScriptFile file;
    file.write(script);
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        fail("cannot start gnuplot: " + systemError(errno));
    }
    pid_t pid = -1;
    const int spawned = spawnGnuplot(file.path(), output.fd(), errors[1], pid);
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        if (spawned == ENOENT) {
            fail("gnuplot is not installed (install the Debian package gnuplot-nox)");
        }
        fail("cannot start gnuplot: " + systemError(spawned));
    }
    const std::string messages = readAll(errors[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string first = firstMessage(messages);
        fail("gnuplot failed" + (first.empty() ? std::string() : ": " + first));
    }
    if (output.replacesTarget()) {
        checkWholePlot(output.fd(), format);
    }
}

}  // namespace study
