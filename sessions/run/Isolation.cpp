/*
 * Finds programs on PATH and builds the bubblewrap command line that confines one to a single
 * writable folder. Whether bubblewrap works is settled by trying it: its path is looked up, a
 * trivial command is wrapped as a real one would be, and the exit status decides.
 */
#include "sessions/run/Isolation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "sessions/spawn/Spawn.h"

namespace sessions {
namespace {

// Whether `words` runs to exit status 0, its standard streams on /dev/null.
bool succeeds(std::vector<std::string> words) {
    Spawn::Plan plan;
    plan.words = std::move(words);
    plan.input = plan.output = plan.errors = Spawn::nullDevice;
    pid_t pid = -1;
    if (Spawn(std::move(plan)).start(pid) != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again keeps the child from being left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> executablePath(const std::string& word) {
    if (word.find('/') != std::string::npos) {
        return access(word.c_str(), X_OK) == 0 ? std::optional(word) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // `<=` lets an empty last entry count as the current folder: "/bin:" gives "/bin", then from =
    // 5 equals the size and gives ".".
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        const std::string folder = end > from ? folders.substr(from, end - from) : ".";
        const std::string candidate = folder + "/" + word;
        std::error_code error;
        // Folders pass the X_OK test too, as search permission, hence the check for a regular
        // file.
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error)) {
            return std::filesystem::absolute(candidate).string();
        }
        from = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> isolated(const std::string& bubblewrap, const std::string& folder,
                                  const std::vector<std::string>& words) {
    // bubblewrap applies mounts in order, so the read-only root comes first and /dev, /proc and
    // the writable folder are laid over it. The "--" ends its own options, so `words` is taken as
    // the command.
    std::vector<std::string> line{bubblewrap, "--unshare-all", "--die-with-parent", "--new-session",
                                  "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                                  "--bind", folder, folder, "--chdir", folder, "--"};
    line.insert(line.end(), words.begin(), words.end());
    return line;
}

std::optional<std::string> usableBubblewrap(std::string& why) {
    const std::optional<std::string> bubblewrap = executablePath("bwrap");
    if (!bubblewrap) {
        why = "bubblewrap is not installed (Debian's package bubblewrap)";
        return std::nullopt;
    }
    // An installed bubblewrap may still be refused the namespaces it needs, which only a run
    // shows.
    if (!succeeds(isolated(*bubblewrap, "/tmp", {executablePath("true").value_or("/bin/true")}))) {
        why = "bubblewrap cannot make a sandbox here (" + *bubblewrap + " --unshare-all failed)";
        return std::nullopt;
    }
    return bubblewrap;
}

}  // namespace sessions
