#include "sessions/run/Shepherd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sessions {
namespace {

// The shepherd's descriptors, in this order from 0: the program's standard
// input, output and error, then its own control and report pipes.
constexpr int controlFd = 3, reportFd = 4, keptFds = 5;

void closeFrom(int first) noexcept {
    if (syscall(SYS_close_range, first, ~0U, 0) != 0) {
        for (int fd = first; fd < 65536; ++fd) {
            close(fd);
        }
    }
}

// Only `fds` stay open, at 0, 1, 2, ...: a shepherd never execs, so it
// would otherwise hold every pipe its runner has open, and other programs
// would never see the end of their input. The program is given the first
// three only.
void keepOnly(const int (&fds)[keptFds]) noexcept {
    int moved[keptFds];
    for (int i = 0; i < keptFds; ++i) {
        moved[i] = fcntl(fds[i], F_DUPFD, 256);
    }
    for (int i = 0; i < keptFds; ++i) {
        dup3(moved[i], i, i < 3 ? 0 : O_CLOEXEC);
    }
    closeFrom(keptFds);
}

volatile sig_atomic_t told = 0;
bool contained = true;  // as startShepherd was told
extern "C" void onTerm(int) {
    told = 1;
}

void send(const Report& r) noexcept {
    [[maybe_unused]] const ssize_t n = write(reportFd, &r, sizeof r);
}

// "/proc/self/task/PID/children": the shepherd has a single thread.
void childrenPath(char (&path)[64]) noexcept {
    char digits[16];
    int n = 0;
    for (pid_t pid = getpid(); pid > 0; pid /= 10) {
        digits[n++] = static_cast<char>('0' + pid % 10);
    }
    std::strcpy(path, "/proc/self/task/");
    std::size_t at = std::strlen(path);
    while (n > 0) {
        path[at++] = digits[--n];
    }
    std::strcpy(path + at, "/children");
}

// The name of process `pid`, as /proc shows it.
void nameOf(pid_t pid, char (&name)[16]) noexcept {
    char path[48] = "/proc/";
    char digits[16];
    int n = 0;
    for (; pid > 0; pid /= 10) {
        digits[n++] = static_cast<char>('0' + pid % 10);
    }
    std::size_t at = std::strlen(path);
    while (n > 0) {
        path[at++] = digits[--n];
    }
    std::strcpy(path + at, "/comm");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, name, sizeof name - 1) : 0;
    name[got > 0 ? got - 1 : 0] = '\0';  // without its line break
    if (fd >= 0) {
        close(fd);
    }
}

// Outside a container, the program's own process group only: what left
// it is its own. A program already waited for is not signalled, since its
// number may be another's by now.
void endGroup(pid_t program, pid_t group) noexcept {
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    if (program > 0) {
        kill(program, SIGKILL);
    }
    int status;
    while (waitpid(-1, &status, 0) > 0) {
    }
}

// The processes ended so far but for the program, each counted once.
struct Toll {
    pid_t ended[256];
    int count = 0;

    void note(pid_t pid, pid_t program, char (&name)[16]) noexcept {
        bool seen = pid == program;
        for (int i = 0; i < count && !seen; ++i) {
            seen = ended[i] == pid;
        }
        if (!seen) {
            if (count == 0) {
                nameOf(pid, name);
            }
            if (count < 256) {
                ended[count++] = pid;
            }
        }
    }
};

// Kills each process in `list` (the shepherd's children, as /proc lists
// them), noting it; false when it lists none.
bool killListed(const char* list, pid_t program, Toll& toll, char (&name)[16]) noexcept {
    bool any = false;
    for (const char* p = list; *p != '\0';) {
        pid_t pid = 0;
        while (*p >= '0' && *p <= '9') {
            pid = pid * 10 + (*p++ - '0');
        }
        while (*p == ' ' || *p == '\n') {
            ++p;
        }
        if (pid <= 0) {
            break;
        }
        any = true;
        toll.note(pid, program, name);
        kill(pid, SIGKILL);
    }
    return any;
}

// Ends every process left under the shepherd, the program's orphans
// included, until none is left; returns how many there were but for
// `program` (still running when the run was ended), naming one. Outside a
// container only `group`, the program's own process group, is ended, and
// nothing is counted.
int endEverything(pid_t program, char (&name)[16], pid_t group) noexcept {
    if (!contained) {
        endGroup(program, group);
        return 0;
    }
    char path[64];
    childrenPath(path);
    Toll toll;
    for (;;) {
        char list[4096];
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd >= 0 ? read(fd, list, sizeof list - 1) : 0;
        if (fd >= 0) {
            close(fd);
        }
        list[got > 0 ? got : 0] = '\0';
        const bool any = killListed(list, program, toll, name);
        int status;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        if (!any && waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) {
            return toll.count;
        }
        usleep(1000);
    }
}

// Waits for the program while its runner still wants the run; whichever
// ends first, everything the program left is ended.
void watch(pid_t program) noexcept {
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
    sigset_t unblocked;
    sigprocmask(SIG_BLOCK, nullptr, &unblocked);
    sigdelset(&unblocked, SIGTERM);
    bool running = true;
    Report r{};
    r.kind = Report::Ended;
    while (!told) {
        pollfd fds[2] = {{controlFd, POLLIN, 0}, {exited, POLLIN, 0}};
        // Without a pidfd, the program's end is looked for every 10 ms.
        const timespec pause{0, 10'000'000};
        ppoll(fds, running && exited >= 0 ? 2 : 1, running && exited < 0 ? &pause : nullptr, &unblocked);
        if (fds[0].revents != 0) {
            break;
        }
        rusage usage{};
        if (running && wait4(program, &r.value, WNOHANG, &usage) == program) {
            running = false;
            r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            r.peakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
            // Outside a container, what it started keeps running (and may
            // still write) until the run is ended.
            r.leftBehind = contained ? endEverything(program, r.leftName, program) : 0;
            send(r);
        }
    }
    char name[16];
    endEverything(running ? program : 0, name, program);
}

[[noreturn]] void beShepherd(const Spawn& program, bool isContained, const int (&pipes)[3], int control,
                             int report) noexcept {
    keepOnly({pipes[0], pipes[1], pipes[2], control, report});
    setsid();
    contained = isContained;
    if (contained) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction term {};
    term.sa_handler = onTerm;
    sigaction(SIGTERM, &term, nullptr);
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_SETMASK, &held, nullptr);
    pid_t pid = -1;
    const int error = program.start(pid);
    for (int fd = 0; fd < 3; ++fd) {
        close(fd);
    }
    Report r{};
    r.kind = error != 0 ? Report::CannotStart : Report::Started;
    r.value = error != 0 ? error : pid;
    send(r);
    if (error == 0) {
        watch(pid);
    }
    _exit(0);
}

}  // namespace

Shepherd startShepherd(const Spawn& program, bool contained, const int (&pipes)[3]) {
    int control[2], report[2];
    if (pipe2(control, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(control[0]);
        close(control[1]);
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        beShepherd(program, contained, pipes, control[0], report[1]);
    }
    close(control[0]);
    close(report[1]);
    if (pid < 0) {
        close(control[1]);
        close(report[0]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    return {pid, control[1], report[0]};
}

}  // namespace sessions
