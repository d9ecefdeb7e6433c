#include "Child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

Child::Child(const std::string& path) {
    // A program that exits early must fail the test, not kill it by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
#if defined(SAMPLE_LAUNCHER)
        execl(SAMPLE_LAUNCHER, SAMPLE_LAUNCHER, path.c_str(), static_cast<char*>(nullptr));
#else
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
#endif
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

Child::~Child() {
    closeInput();
    if (fromChild_ >= 0) {
        close(fromChild_);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::send(std::string_view text) {
    while (!text.empty() && toChild_ >= 0) {
        const ssize_t n = write(toChild_, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Child::closeInput() {
    if (toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
    }
}

Child::Read Child::readSome(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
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

void Child::append(std::string_view text) {
#if defined(WINDOWS_PROGRAMS)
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
#else
    output_.append(text);
#endif
}

bool Child::readUntil(std::string_view suffix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::string_view(output_).ends_with(suffix)) {
        if (readSome(deadline) != Read::Data) {
            return false;
        }
    }
    return true;
}

bool Child::readToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Read read;
    while ((read = readSome(deadline)) == Read::Data) {
    }
    return read == Read::End;
}

int Child::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        usleep(1000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Transcript runThroughPipes(const std::string& path, std::string_view input,
                           std::chrono::milliseconds timeout) {
    Child child(path);
    // Written beside the reading, so a long script cannot fill both pipes.
    std::thread writer([&] {
        child.send(input);
        child.closeInput();
    });
    const bool ended = child.readToEnd(timeout);
    // A program still running past the deadline is killed, which also frees
    // the writer.
    const int status = child.wait(ended ? timeout : std::chrono::milliseconds(0));
    writer.join();
    return {ended ? child.output() : child.output() + "<timed out>", ended ? status : -1};
}
