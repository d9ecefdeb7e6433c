#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <spawn.h>

#include <optional>
#include <string>
#include <vector>

// Starting a program without a shell. Everything the new process is given
// is made with the Spawn, before it is started, so that starting it
// allocates nothing: it may follow the fork of a threaded process.
// posix_spawn starts it; where limits are set in the new process
// (posix_spawn has no attribute for them), or this system's posix_spawn
// cannot give it its folder or session, a fork does, which makes only
// system calls until exec.

namespace sessions {

// Kernel limits (setrlimit) for a new process, worked out before it is
// made: some cannot be read safely after a fork.
struct ResourceLimits {
    struct Entry {
        int resource;
        rlimit value;
    };
    Entry entries[5];
    int count = 0;
};

class Spawn {
public:
    // Its process group: this process's, one of its own, or a session of its
    // own (no controlling terminal).
    enum class Group { Ours, Own, Session };
    static constexpr int inherited = -2;   // a standard descriptor as this process has it
    static constexpr int nullDevice = -1;  // /dev/null

    struct Plan {
        // The program, then its arguments; a program without a slash is looked
        // up on PATH (and then takes no limits).
        std::vector<std::string> words;
        std::optional<std::vector<std::string>> environment;  // NAME=VALUE; none: this process's
        // Its standard input, output and error: a descriptor of this
        // process's above 2, inherited or nullDevice.
        int input = inherited, output = inherited, errors = inherited;
        std::string folder;  // its working folder; empty: this one's
        Group group = Group::Ours;
        // An empty signal mask, and the signals a starter may ignore or handle
        // (SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT) at their defaults.
        bool defaultSignals = false;
        ResourceLimits limits;
    };

    // Throws std::invalid_argument on a plan without a program, or with
    // limits for a program to be looked up on PATH.
    explicit Spawn(Plan plan);
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
    ~Spawn();

    // 0 with the new process's id, or the error that kept the program from
    // starting (exec's own: ENOENT when it is not found); then no process
    // is left.
    int start(pid_t& pid) const noexcept;

private:
    int spawn(pid_t& pid) const noexcept;
    int forkAndExec(pid_t& pid) const noexcept;
    [[noreturn]] void becomeProgram(int report) const noexcept;
    char* const* envp() const noexcept;

    Plan plan_;
    std::vector<char*> argv_, envp_;
    bool search_ = false;  // looked up on PATH
    bool forks_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

}  // namespace sessions
