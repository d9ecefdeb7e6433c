#include "sessions/run/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "sessions/run/Difference.h"
#include "sessions/run/Folder.h"
#include "sessions/run/Isolation.h"

namespace sessions {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t errorsKept = 64 * 1024;  // of a program's standard error; the rest is read and dropped

// The shepherds running, 0 marking a free slot: atomics, so that an
// interruption may end them from any thread.
std::atomic<pid_t> shepherds[1024];
std::atomic<bool> ending{false};

void track(pid_t pid) {
    for (std::atomic<pid_t>& slot : shepherds) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid)) {
            return;
        }
    }
}

void untrack(pid_t pid) {
    for (std::atomic<pid_t>& slot : shepherds) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0)) {
            return;
        }
    }
}

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The three pipes: the program's ends (0: its input's reading end, 1 and 2
// the writing ends of its output and errors) and ours.
struct Pipes {
    int theirs[3] = {-1, -1, -1};
    int ours[3] = {-1, -1, -1};

    Pipes() {
        for (int i = 0; i < 3; ++i) {
            int p[2];
            if (pipe2(p, O_CLOEXEC) != 0) {
                closeAll();
                throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
            }
            theirs[i] = i == 0 ? p[0] : p[1];
            ours[i] = i == 0 ? p[1] : p[0];
            nonBlocking(ours[i]);
        }
    }
    void closeTheirs() {
        for (int& fd : theirs) {
            if (fd >= 0) {
                close(fd);
            }
            fd = -1;
        }
    }
    void closeAll() {
        closeTheirs();
        for (int& fd : ours) {
            if (fd >= 0) {
                close(fd);
            }
            fd = -1;
        }
    }
};

// Milliseconds from now to `until`, rounded up, for poll.
int msUntil(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

std::string duration(std::chrono::milliseconds ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(ms.count()) / 1e3);
    return text;
}

std::string stalledText(std::chrono::milliseconds quiet) {
    return "stalled: nothing read or written for " + duration(quiet) +
           ", as in an earlier run that waited its whole deadline";
}

}  // namespace

std::vector<std::string> environmentFor(const std::string& folder, const std::vector<std::string>& extra) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> env{std::string("PATH=") + (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"),
                                 "HOME=" + folder, "TMPDIR=" + folder, "LANG=C"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

Process::Process(const Launch& launch) : launch_(launch), lastProgress_(Clock::now()) {
    if (launch.words.empty()) {
        throw std::runtime_error("no command to start");
    }
    const std::optional<std::string> path = executablePath(launch.words.front());
    if (!path) {
        throw ProgramFault("cannot start " + launch.words.front() + ": not found, or not executable");
    }
    const Spawn program(planFor(launch, *path));
    Pipes pipes;
    if (ending) {
        pipes.closeAll();
        throw std::runtime_error("interrupted");
    }
    // The interruption's signals are held by every thread but the one
    // that waits for them, so a shepherd is tracked before it can be missed.
    shepherd_ = startShepherd(program, launch.contained, pipes.theirs);
    track(shepherd_.pid);
    pipes.closeTheirs();
    toChild_ = pipes.ours[0];
    fromChild_ = pipes.ours[1];
    errorsFrom_ = pipes.ours[2];
    // An interruption between the look above and the tracking missed this
    // shepherd: ended here (of the two atomic stores, each side sees the
    // other's or has its own seen).
    if (ending) {
        end();
        throw std::runtime_error("interrupted");
    }
    Report first{};
    const bool told = read(shepherd_.reports, &first, sizeof first) == sizeof first;
    if (!told || first.kind != Report::Started) {
        end();
        throw ProgramFault("cannot start " + launch.words.front() + ": " + std::strerror(told ? first.value : ECHILD));
    }
    program_ = first.value;
    nonBlocking(shepherd_.reports);
}

// How the program is started, `path` its first word's: contained, in its
// folder (made now), environment and limits, in a session of its own;
// otherwise here, with this environment, in a process group of its own.
Spawn::Plan Process::planFor(const Launch& launch, const std::string& path) {
    Spawn::Plan plan;
    plan.words = launch.words;
    plan.words.front() = path;
    plan.defaultSignals = true;
    if (!launch.contained) {
        plan.group = Spawn::Group::Own;
        return plan;
    }
    folder_ = std::make_unique<RunFolder>();
    plan.folder = folder_->path();
    plan.environment = environmentFor(plan.folder, launch.environment);
    if (!launch.bubblewrap.empty()) {
        plan.words = isolated(launch.bubblewrap, plan.folder, plan.words);
    }
    plan.group = Spawn::Group::Session;
    plan.limits = resourceLimits(launch.limits);
    return plan;
}

Process::~Process() {
    end();
}

// Ends the program and all it started, through its shepherd, and removes
// its folder.
void Process::end() {
    if (shepherd_.pid > 0) {
        close(shepherd_.control);
        // The shepherd's last report, if the program ended meanwhile, then
        // the end of its reports when it is done.
        for (const auto until = Clock::now() + std::chrono::seconds(5);;) {
            pollfd p{shepherd_.reports, POLLIN, 0};
            if (poll(&p, 1, msUntil(until)) <= 0) {
                kill(shepherd_.pid, SIGKILL);
                break;
            }
            Report r{};
            const ssize_t n = read(shepherd_.reports, &r, sizeof r);
            if (n == sizeof r && r.kind == Report::Ended && !ended_) {
                ended(r);
            } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        waitpid(shepherd_.pid, nullptr, 0);
        untrack(shepherd_.pid);
        close(shepherd_.reports);
        shepherd_.pid = -1;
    }
    for (int* fd : {&toChild_, &fromChild_, &errorsFrom_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    folder_.reset();
}

void Process::send(std::string_view text) {
    queued_.append(text);
    pump();
}

void Process::closeInput() {
    closeQueued_ = true;
    pump();
}

// Writes what the pipe takes of the queued input, without waiting.
void Process::pump() {
    while (!queued_.empty() && toChild_ >= 0) {
        const ssize_t n = write(toChild_, queued_.data(), std::min<std::size_t>(queued_.size(), 1 << 16));
        if (n > 0) {
            queued_.erase(0, static_cast<std::size_t>(n));
            progress();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            queued_.clear();  // it closed its input
        }
    }
    if (queued_.empty() && closeQueued_ && toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
    }
}

std::size_t Process::unread() const {
    int inPipe = 0;
    if (toChild_ >= 0 && ioctl(toChild_, FIONREAD, &inPipe) != 0) {
        inPipe = 0;
    }
    return queued_.size() + static_cast<std::size_t>(std::max(inPipe, 0));
}

void Process::readErrors() {
    char buffer[65536];
    // A bounded number of reads, so that a flood cannot hold the output back.
    for (int reads = 0; errorsFrom_ >= 0 && reads < 16; ++reads) {
        const ssize_t n = read(errorsFrom_, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                close(errorsFrom_);
                errorsFrom_ = -1;
            }
            return;
        }
        errors_.append(buffer, std::min(static_cast<std::size_t>(n), errorsKept - std::min(errors_.size(), errorsKept)));
        if (reads == 15) {
            return;
        }
    }
    if (errorsFrom_ >= 0) {
        close(errorsFrom_);
        errorsFrom_ = -1;
    }
}

// bubblewrap passes on a signal that ended the program as exit status 128
// + its number: the signal is taken back.
void Process::ended(const Report& r) {
    report_ = r;
    ended_ = true;
    const int code = WIFEXITED(r.value) ? WEXITSTATUS(r.value) : 0;
    if (!launch_.bubblewrap.empty() && code > 128 && code < 128 + 65) {
        report_.value = code - 128;  // the wait status of that signal
    }
}

void Process::readReport() {
    Report r{};
    const ssize_t n = read(shepherd_.reports, &r, sizeof r);
    if (n == sizeof r && r.kind == Report::Ended) {
        ended(r);
    } else if (n == 0) {
        // The shepherd is gone: so is the program.
        report_.value = SIGKILL;
        ended_ = true;
    }
}

Process::Read Process::readSome(Clock::time_point deadline, bool final) {
    for (;;) {
        pump();
        if (ended_ || outputEnded_) {
            if (const std::optional<Read> read = drained()) {
                return *read;
            }
        }
        const Patience* patience = launch_.patience.get();
        const bool impatient = patience != nullptr && patience->lost() && lastProgress_ + patience->quiet() < deadline;
        const Clock::time_point until = impatient ? lastProgress_ + patience->quiet() : deadline;
        if (Clock::now() >= until) {
            if (impatient) {
                throw Stalled(stalledText(patience->quiet()));
            }
            if (final && launch_.patience) {
                launch_.patience->lose();
            }
            return Read::Timeout;
        }
        if (awaitOnce(until)) {
            return Read::Data;
        }
    }
}

// After its end, or the end of its output: what is left in the pipe, and
// then its end once every writer has closed it. A process it started may
// still hold the pipe and write (Wine's, for one): nothing when none is there
// yet, to be waited for under the deadline.
std::optional<Process::Read> Process::drained() {
    char buffer[65536];
    const ssize_t n = outputEnded_ ? 0 : read(fromChild_, buffer, sizeof buffer);
    if (n > 0) {
        append(std::string_view(buffer, static_cast<std::size_t>(n)));
        return Read::Data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return std::nullopt;
    }
    if (heldReturn_) {
        output_ += '\r';
        heldReturn_ = false;
    }
    outputEnded_ = true;
    readErrors();
    return Read::End;
}

// One wait, until `until` at most, for anything from the program or its
// shepherd; true when output arrived.
bool Process::awaitOnce(Clock::time_point until) {
    pollfd fds[4] = {{outputEnded_ ? -1 : fromChild_, POLLIN, 0}, {errorsFrom_, POLLIN, 0},
                     {ended_ ? -1 : shepherd_.reports, POLLIN, 0}, {queued_.empty() ? -1 : toChild_, POLLOUT, 0}};
    // In slices, so that patience lost meanwhile by another run counts soon.
    if (poll(fds, 4, std::min(msUntil(until), 500)) <= 0) {
        return false;
    }
    if (fds[1].revents != 0) {
        readErrors();
    }
    if (fds[2].revents != 0) {
        readReport();
    }
    if (fds[3].revents != 0) {
        pump();
    }
    if (fds[0].revents == 0) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = read(fromChild_, buffer, sizeof buffer);
    if (n > 0) {
        progress();
        if (const std::size_t left = unread(); left < lastUnread_) {
            afterInput_ = 0;  // it took more of its input
            lastUnread_ = left;
        }
        afterInput_ += static_cast<std::size_t>(n);
        append(std::string_view(buffer, static_cast<std::size_t>(n)));
        return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        outputEnded_ = true;
    }
    return false;
}

void Process::append(std::string_view text) {
    if (!launch_.crlf) {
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
    const auto deadline = Clock::now() + timeout;
    while (!std::string_view(output_).ends_with(suffix)) {
        if (readSome(deadline) != Read::Data) {
            return false;
        }
    }
    return true;
}

bool Process::readToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Read read;
    while ((read = readSome(deadline)) == Read::Data) {
    }
    return read == Read::End;
}

int Process::wait(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    const Patience* patience = launch_.patience.get();
    const bool impatient = patience != nullptr && patience->lost() && lastProgress_ + patience->quiet() < deadline;
    if (impatient) {
        deadline = lastProgress_ + patience->quiet();
    }
    // What it still writes is read meanwhile, so that it cannot block.
    while (!ended_ && shepherd_.pid > 0 && Clock::now() < deadline) {
        awaitOnce(deadline);
    }
    if (!ended_ && impatient) {
        end();
        throw Stalled(stalledText(patience->quiet()));
    }
    if (!ended_) {
        if (launch_.patience) {
            launch_.patience->lose();
        }
        end();
        return -1;
    }
    end();
    const int status = report_.value;
    if (WIFSIGNALED(status)) {
        return signalled + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

double Process::cpuSeconds() const {
    // The program, and what it started (a launcher's program, bubblewrap's):
    // each process's own clock, found through /proc.
    double total = 0;
    std::vector<pid_t> pending{program_};
    for (std::size_t seen = 0; !pending.empty() && seen < 64; ++seen) {
        const pid_t pid = pending.back();
        pending.pop_back();
        clockid_t clock;
        timespec t{};
        if (pid > 0 && clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &t) == 0) {
            total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        }
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        for (pid_t child; children >> child;) {
            pending.push_back(child);
        }
    }
    return total;
}

std::optional<std::string> Process::limitHit() const {
    if (!ended_) {
        return std::nullopt;
    }
    return limitThatStopped({report_.value, report_.cpuSeconds, report_.peakBytes}, launch_.limits, errors_);
}

std::string Process::errorsGlimpse() const {
    return errors_.empty() ? "" : "its standard error: \"" + glimpse(errors_, 100) + "\"";
}

std::string Process::describe(int status) const {
    std::string text = limitHit().value_or(describeStatus(status));
    if ((status >= signalled || status > 1 || limitHit()) && !errors_.empty()) {
        text += "; " + errorsGlimpse();
    }
    return text;
}

void endAllPrograms() noexcept {
    ending = true;
    for (std::atomic<pid_t>& slot : shepherds) {
        if (const pid_t pid = slot.load(); pid > 0) {
            kill(pid, SIGTERM);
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

}  // namespace sessions
