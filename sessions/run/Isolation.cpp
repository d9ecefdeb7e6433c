#include "sessions/run/Isolation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace sessions {

std::optional<std::string> executablePath(const std::string& word) {
    if (word.find('/') != std::string::npos) {
        return access(word.c_str(), X_OK) == 0 ? std::optional(word) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        const std::string folder = end > from ? folders.substr(from, end - from) : ".";
        const std::string candidate = folder + "/" + word;
        std::error_code error;
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error)) {
            return std::filesystem::absolute(candidate).string();
        }
        from = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> isolated(const std::string& bubblewrap, const std::string& folder,
                                  const std::vector<std::string>& words) {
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
    const std::vector<std::string> trial = isolated(*bubblewrap, "/tmp", {executablePath("true").value_or("/bin/true")});
    std::string command;
    for (const std::string& w : trial) {
        command += "'" + w + "' ";
    }
    if (std::system((command + ">/dev/null 2>&1 </dev/null").c_str()) != 0) {
        why = "bubblewrap cannot make a sandbox here (" + *bubblewrap + " --unshare-all failed)";
        return std::nullopt;
    }
    return bubblewrap;
}

}  // namespace sessions
