#include "check/run/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace check {
namespace {

// The programs running, each the leader of its own process group; 0 marks
// a free slot. Atomics, so that a signal handler may read them.
std::atomic<pid_t> running[1024];
// Programs being started on some thread, between fork and track. The
// ending signal may be handled on another thread than the one starting
// (that one holds it back): endAllPrograms waits for them, and once it has
// begun no program is started.
std::atomic<int> starting{0};
std::atomic<bool> ending{false};

void track(pid_t pid) {
    for (std::atomic<pid_t>& slot : running) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid)) {
            return;
        }
    }
}

void untrack(pid_t pid) {
    for (std::atomic<pid_t>& slot : running) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0)) {
            return;
        }
    }
}

void closeBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// In the child: the pipes on standard input and output, a process group
// of its own (a launcher's helpers end with it), then the command. A
// failed exec sends its errno through `report`, which closes on success.
[[noreturn]] void becomeCommand(const Command& command, int in[2], int out[2], int report[2]) {
    setpgid(0, 0);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    closeBoth(in);
    closeBoth(out);
    close(report[0]);
    std::vector<char*> argv;
    for (const std::string& word : command.words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t sent = write(report[1], &error, sizeof error);
    _exit(127);
}

// Forks the child and tracks it; -1 when fork fails or the programs are
// ending. The signals that end every program are held until the child is
// tracked: one arriving between fork and track would leave it behind.
pid_t startTracked(const Command& command, int in[2], int out[2], int report[2]) {
    sigset_t held, before;
    sigemptyset(&held);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&held, s);
    }
    pthread_sigmask(SIG_BLOCK, &held, &before);
    ++starting;
    const pid_t pid = ending ? -1 : fork();
    if (pid == 0) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        becomeCommand(command, in, out, report);
    }
    if (pid > 0) {
        // Also here, so that the group exists before anyone may signal it.
        setpgid(pid, pid);
        track(pid);
    }
    --starting;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

}  // namespace

Process::Process(const Command& command) : crlf_(command.crlf) {
    if (command.words.empty()) {
        throw std::runtime_error("no command to start");
    }
    // A program that exits early must be reported, not end this one by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // Close on exec: a program started by another thread meanwhile must
    // not hold this one's input open.
    int in[2], out[2], report[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = startTracked(command, in, out, report);
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    close(in[0]);
    close(out[1]);
    close(report[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    int error = 0;
    const ssize_t n = read(report[0], &error, sizeof error);
    close(report[0]);
    if (n == sizeof error) {
        end();
        close(toChild_);
        close(fromChild_);
        throw std::runtime_error("cannot start " + command.words.front() + ": " + std::strerror(error));
    }
}

Process::~Process() {
    end();
    closeInput();
    if (fromChild_ >= 0) {
        close(fromChild_);
    }
}

// Kills the program and its group, which also frees a thread blocked in
// send; the pipes stay open until destruction.
void Process::end() {
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        untrack(pid_);
        pid_ = -1;
    }
}

void Process::send(std::string_view text) {
    while (!text.empty() && toChild_ >= 0) {
        const ssize_t n = write(toChild_, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Process::closeInput() {
    if (toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
    }
}

Process::Read Process::readSome(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fromChild_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        return Read::Timeout;
    }
    char buffer[65536];
    const ssize_t n = read(fromChild_, buffer, sizeof buffer);
    if (n <= 0) {
        if (heldReturn_) {
            output_ += '\r';
            heldReturn_ = false;
        }
        return Read::End;
    }
    append(std::string_view(buffer, static_cast<std::size_t>(n)));
    return Read::Data;
}

void Process::append(std::string_view text) {
    if (!crlf_) {
        output_.append(text);
        return;
    }
    // A line end may be split between two reads: a final CR waits for the
    // next byte.
    for (const char c : text) {
        if (heldReturn_ && c != '\n') {
            output_ += '\r';
        }
        heldReturn_ = c == '\r';
        if (!heldReturn_) {
            output_ += c;
        }
    }
}

void Process::forget(std::size_t keep) {
    if (output_.size() > keep) {
        output_.erase(0, output_.size() - keep);
    }
}

bool Process::readUntil(std::string_view suffix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::string_view(output_).ends_with(suffix)) {
        if (readSome(deadline) != Read::Data) {
            return false;
        }
    }
    return true;
}

bool Process::readToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Read read;
    while ((read = readSome(deadline)) == Read::Data) {
    }
    return read == Read::End;
}

int Process::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            end();
            return -1;
        }
        usleep(1000);
    }
    untrack(pid_);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : signalled + WTERMSIG(status);
}

Transcript transcriptOf(const Command& command, std::string_view input, std::chrono::milliseconds timeout,
                        std::size_t outputLimit) {
    Process process(command);
    // Written beside the reading, so a long script cannot fill both pipes.
    std::thread writer([&] {
        process.send(input);
        process.closeInput();
    });
    Transcript t;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Process::Read read;
    while ((read = process.readSome(deadline)) == Process::Read::Data && process.output().size() <= outputLimit) {
    }
    if (read == Process::Read::End) {
        t.status = process.wait(timeout);
    } else {
        // Killing a program still running also frees the writer.
        t.stopped = read == Process::Read::Timeout ? Transcript::Stop::Deadline : Transcript::Stop::TooMuchOutput;
        process.wait(std::chrono::milliseconds(0));
    }
    writer.join();
    t.output = process.output();
    return t;
}

void endAllPrograms() noexcept {
    ending = true;
    while (starting > 0) {
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
    for (std::atomic<pid_t>& slot : running) {
        if (const pid_t pid = slot.load(); pid > 0) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
    }
}

std::string describeStatus(int status) {
    if (status < 0) {
        return "no end: killed at the deadline";
    }
    if (status >= Process::signalled) {
        const int signal = status - Process::signalled;
        const char* name = strsignal(signal);
        return "killed by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
    }
    return "exit status " + std::to_string(status);
}

}  // namespace check
