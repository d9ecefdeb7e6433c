/*
 * Starts a program by one of two routes, chosen once in the constructor: posix_spawn with its
 * actions and attributes filled in beforehand, or a fork that sets up the child by hand and calls
 * execve. The constructor does the work that can allocate or throw; starting only reads what it
 * left. Both routes give back 0 or an error number. On the fork route, a close-on-exec pipe tells
 * the parent whether the program took over.
 */
#include "sessions/spawn/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace sessions {
namespace {

// An ignored signal stays ignored across exec, so these have to be put back to their defaults
// explicitly.
constexpr int defaulted[] = {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// What this system's posix_spawn can give a program besides its
// descriptors, group and signals: a folder, a session.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 29)
constexpr bool spawnGivesFolder = true;
int addFolder(posix_spawn_file_actions_t& actions, const char* folder) {
    return posix_spawn_file_actions_addchdir_np(&actions, folder);
}
#else
constexpr bool spawnGivesFolder = false;
// Not reached: without this support the constructor sends a plan with a folder down the fork
// route, which fills in no actions.
int addFolder(posix_spawn_file_actions_t&, const char*) {
    return ENOSYS;
}
#endif
#ifdef POSIX_SPAWN_SETSID
constexpr bool spawnGivesSession = true;
#else
constexpr bool spawnGivesSession = false;
#endif

// A failure to make what posix_spawn is given: memory, as a rule.
void must(int error) {
    // The posix_spawn helpers return their error number and need not set errno.
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot prepare a program's start");
    }
}

// The pointers lead into the strings' own buffers, so the words must not be changed or moved while
// the result is in use. The closing null is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words) {
        p.push_back(w.data());
    }
    p.push_back(nullptr);
    return p;
}

// The flags decide which attributes take effect, which lets fillAttributes set the group, mask and
// defaults whatever the plan says.
int flagsOf(const Spawn::Plan& plan) {
    int flags = 0;
    if (plan.defaultSignals) {
        flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    }
    if (plan.group == Spawn::Group::Own) {
        flags |= POSIX_SPAWN_SETPGROUP;
    }
#ifdef POSIX_SPAWN_SETSID
    if (plan.group == Spawn::Group::Session) {
        flags |= POSIX_SPAWN_SETSID;
    }
#endif
    return flags;
}

void fillAttributes(posix_spawnattr_t& attributes, const Spawn::Plan& plan) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : defaulted) {
        sigaddset(&defaults, s);
    }
    must(posix_spawnattr_setflags(&attributes, static_cast<short>(flagsOf(plan))));
    // Group 0 makes the new process leader of a group numbered with its own id.
    must(posix_spawnattr_setpgroup(&attributes, 0));
    must(posix_spawnattr_setsigmask(&attributes, &none));
    must(posix_spawnattr_setsigdefault(&attributes, &defaults));
}

void fillActions(posix_spawn_file_actions_t& actions, const Spawn::Plan& plan) {
    const int given[] = {plan.input, plan.output, plan.errors};
    for (int standard = 0; standard < 3; ++standard) {
        if (given[standard] == Spawn::nullDevice) {
            const int mode = standard == 0 ? O_RDONLY : O_WRONLY;
            must(posix_spawn_file_actions_addopen(&actions, standard, "/dev/null", mode, 0));
        } else if (given[standard] >= 0) {
            // The copy made by dup2 is not close-on-exec, so a pipe end that is marked so still
            // reaches the program. The actions run in order, hence descriptors above 2: an output
            // given as 0 would by then be the new input.
            must(posix_spawn_file_actions_adddup2(&actions, given[standard], standard));
        }
    }
    if (!plan.folder.empty()) {
        must(addFolder(actions, plan.folder.c_str()));
    }
}

// Descriptor `standard` of the new process made `given`; false on failure.
bool give(int standard, int given) noexcept {
    if (given == Spawn::nullDevice) {
        const int fd = open("/dev/null", standard == 0 ? O_RDONLY : O_WRONLY);
        // open takes the lowest free number, so it may return `standard` itself when that was
        // closed; closing it then would undo the work.
        if (fd < 0 || (fd != standard && (dup2(fd, standard) < 0 || close(fd) != 0))) {
            return false;
        }
    } else if (given >= 0 && dup2(given, standard) < 0) {
        return false;
    }
    return true;
}

}  // namespace

Spawn::Spawn(Plan plan) : plan_(std::move(plan)) {
    if (plan_.words.empty()) {
        throw std::invalid_argument("no program to start");
    }
    search_ = plan_.words.front().find('/') == std::string::npos;
    forks_ = plan_.limits.count > 0 || (!plan_.folder.empty() && !spawnGivesFolder) ||
             (plan_.group == Group::Session && !spawnGivesSession);
    if (forks_ && search_) {
        throw std::invalid_argument("a program started under limits needs its path: " + plan_.words.front());
    }
    // Made from plan_, not the parameter, whose words have been moved away.
    argv_ = pointers(plan_.words);
    if (plan_.environment) {
        envp_ = pointers(*plan_.environment);
    }
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    try {
        // When forking, both objects stay initialised but empty, so the destructor can destroy
        // them on either route.
        if (!forks_) {
            fillActions(actions_, plan_);
            fillAttributes(attributes_, plan_);
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so what was initialised is
        // released here.
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
        throw;
    }
}

Spawn::~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
}

char* const* Spawn::envp() const noexcept {
    // environ is read at each start, so an inherited environment is the one in force then, not
    // when the Spawn was made.
    return plan_.environment ? envp_.data() : environ;
}

int Spawn::start(pid_t& pid) const noexcept {
    return forks_ ? forkAndExec(pid) : spawn(pid);
}

int Spawn::spawn(pid_t& pid) const noexcept {
    const auto how = search_ ? posix_spawnp : posix_spawn;
    return how(&pid, argv_[0], &actions_, &attributes_, argv_.data(), envp());
}

// A failed exec tells its errno through `report`, which a successful one
// closes.
int Spawn::forkAndExec(pid_t& pid) const noexcept {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return errno;
    }
    const pid_t child = fork();
    if (child == 0) {
        becomeProgram(report[1]);
    }
    // Kept before close, which may overwrite errno.
    const int forkError = errno;
    // While the parent held this end open, the read below would never see the end of the pipe.
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return forkError;
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Nothing read means exec closed the pipe and the program is running; a whole int is the
    // child's errno.
    if (n != sizeof error) {
        pid = child;
        return 0;
    }
    // The failed child is reaped, so no zombie remains, and `pid` is left untouched.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
}

// In the new process, system calls only: its signals, group, descriptors,
// folder and limits, then the program.
void Spawn::becomeProgram(int report) const noexcept {
    if (plan_.defaultSignals) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int s : defaulted) {
            signal(s, SIG_DFL);
        }
    }
    if (plan_.group == Group::Session) {
        setsid();
    } else if (plan_.group == Group::Own) {
        setpgid(0, 0);
    }
    // The first step that fails skips the rest and leaves its errno to be reported. The folder is
    // entered before execve, so a relative program path is resolved from there. Limits come last,
    // so that they do not bind the opens and copies before them.
    if (give(0, plan_.input) && give(1, plan_.output) && give(2, plan_.errors) &&
        (plan_.folder.empty() || chdir(plan_.folder.c_str()) == 0)) {
        for (int i = 0; i < plan_.limits.count; ++i) {
            setrlimit(plan_.limits.entries[i].resource, &plan_.limits.entries[i].value);
        }
        execve(argv_[0], argv_.data(), envp());
    }
    // Reached when a step above failed or execve returned, which it does only on failure.
    const int error = errno;
    [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
    // _exit runs no exit handlers and flushes no stdio buffers, which are copies of the parent's.
    _exit(127);
}

}  // namespace sessions
