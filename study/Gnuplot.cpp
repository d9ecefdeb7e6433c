/*
 * Runs gnuplot on a script held in a temporary file, with its standard output going straight to
 * the open file behind `output`. Its standard error comes back through a pipe and is used only to
 * word a failure. The result is empty on success and otherwise says what went wrong. The script
 * file is registered once it exists, and a local guard removes it on every return after that.
 */
#include "study/Gnuplot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <vector>

#include "study/Failure.h"
#include "study/Temporaries.h"

extern char** environ;

std::string runGnuplot(const std::string& script, OutputFile& output) {
    std::string scriptPath = (std::filesystem::temp_directory_path() / "bst-heights-XXXXXX").string();
    const int scriptFd = mkostemp(scriptPath.data(), O_CLOEXEC);
    if (scriptFd < 0) {
        return "cannot write the gnuplot script: " + systemError(errno);
    }
    const int slot = registerTemporary(scriptPath);
    struct Cleanup {
        std::string path;
        int slot;
        ~Cleanup() {
            // The file goes first: the other way round, it would exist for a moment without being
            // registered.
            unlink(path.c_str());
            forgetTemporary(slot);
        }
    } cleanup{scriptPath, slot};
    const bool written = writeAll(scriptFd, script);
    // Saved at once, because close may overwrite errno before the message is made.
    const int error = errno;
    close(scriptFd);
    if (!written) {
        return "cannot write the gnuplot script: " + systemError(error);
    }

    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        return "cannot start gnuplot: " + systemError(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // Arguments go straight to the program, never through a shell.
    char program[] = "gnuplot";
    std::vector<char*> argv{program, scriptPath.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the pipe.
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        if (spawned == ENOENT) {
            return "gnuplot is not installed (install the Debian package gnuplot-nox)";
        }
        return "cannot start gnuplot: " + systemError(spawned);
    }
    // The pipe is drained before waitpid: a child blocked on a full pipe would never exit.
    std::string messages;
    char buffer[4096];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        messages.append(buffer, static_cast<std::size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // gnuplot's own report, cut to its first line that says something.
        std::istringstream lines(messages);
        std::string line;
        std::string first;
        while (std::getline(lines, line)) {
            // Skips blank lines and those holding only a caret that points into the script.
            if (line.find_first_not_of(" \t^") != std::string::npos) {
                first = line;
                break;
            }
        }
        return "gnuplot failed" + (first.empty() ? std::string() : ": " + first);
    }
    return {};
}

