#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sessions/run/Limits.h"
#include "sessions/run/Shepherd.h"

// A program started as another program driving it sees it: its standard
// input, output and error on pipes, in a session of its own without a
// terminal, in a fresh folder, under limits, everything it starts ended
// with it. Every wait has a deadline and every write waits on the
// program's reading within it, so a program that never answers or stops
// reading costs at most its deadline.

namespace sessions {

// Shared by all the runs of one program: once a run has waited its whole
// deadline in vain, the program's later runs are stopped after `quiet`
// without progress (nothing read of their input, nothing written) instead
// of each waiting out its deadline.
class Patience {
public:
    explicit Patience(std::chrono::milliseconds quiet) : quiet_(quiet) {}
    void lose() { lost_ = true; }
    bool lost() const { return lost_; }
    std::chrono::milliseconds quiet() const { return quiet_; }

private:
    std::atomic<bool> lost_{false};
    std::chrono::milliseconds quiet_;
};

// A failure of the program that ends its check: it cannot be started, or
// it stalled. Any other exception from a check is bst-check's own fault.
class ProgramFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a read of a program whose patience is lost, once it has made no
// progress for the quiet time.
class Stalled : public ProgramFault {
public:
    using ProgramFault::ProgramFault;
};

// What to start and how: its words (a launcher's, such as "wine", then the
// program's path), whether the program ends its lines with CR LF, as a
// Windows program does (those are then read as LF), and where it runs. A
// contained program (bst-check's) runs in a session, a folder and an
// environment of its own under its limits, and everything it leaves is
// ended with its run; otherwise (the test suite's, whose Wine server
// outlives a run) in a process group of its own, here, ended with it.
struct Launch {
    std::vector<std::string> words;
    bool crlf = false;
    bool contained = false;
    Limits limits;
    std::string bubblewrap;                 // run inside it (--isolate) unless empty
    std::vector<std::string> environment;   // contained: NAME=VALUE, beyond PATH, HOME, TMPDIR and LANG
    std::shared_ptr<Patience> patience;     // none: every run waits its whole deadline
};

// The environment a program is given: PATH as its runner's, HOME and TMPDIR
// its folder, LANG=C, then `extra`.
std::vector<std::string> environmentFor(const std::string& folder, const std::vector<std::string>& extra);

class RunFolder;

class Process {
public:
    static constexpr int signalled = 256;

    // Throws ProgramFault when the program cannot be started, and
    // std::runtime_error when the machine cannot start anything.
    explicit Process(const Launch& launch);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Queued, and written as the program reads it.
    void send(std::string_view text);
    // Closes the program's input once what is queued is written.
    void closeInput();

    enum class Read { Data, End, Timeout };
    // One wait for output and one read of what there is, writing what is
    // queued meanwhile. `final`: a timeout is the run's failure (not a
    // pause the caller waits for), which costs the program its patience.
    Read readSome(std::chrono::steady_clock::time_point deadline, bool final = true);
    // Reads until the output so far ends with `suffix`; false when the
    // deadline passes or the output ends first.
    bool readUntil(std::string_view suffix, std::chrono::milliseconds timeout);
    // Reads to the end of the output; false when the deadline passes first.
    bool readToEnd(std::chrono::milliseconds timeout);
    // The exit status, signalled + the signal's number when a signal ended
    // it, or -1 when the program had to be killed at the deadline.
    int wait(std::chrono::milliseconds timeout);

    const std::string& output() const { return output_; }
    // Forgets the output read so far but for its last `keep` bytes, so that
    // a long run can be followed without holding all it wrote.
    void forget(std::size_t keep);

    // Whether it has neither ended nor closed its output.
    bool running() const { return !ended_ && !outputEnded_; }
    // Input it has not read: still queued or in the pipe.
    std::size_t unread() const;
    // Bytes it wrote since it last took some of its input: what a program
    // that repeats without end writes on and on, while one that answers
    // each byte of a long input starts again with each piece it takes.
    std::size_t writtenAfterInput() const { return afterInput_; }
    // The CPU time it has taken so far, user and system, its threads' and
    // the processes' it started that still run: what it did, whatever
    // else the machine does.
    double cpuSeconds() const;
    // How the program ended, in words, once wait has returned `status`:
    // the limit that stopped it, or its status, and for a failure what it
    // wrote on its standard error.
    std::string describe(int status) const;
    // The limit that stopped it, once ended.
    std::optional<std::string> limitHit() const;
    // Processes it left running when it ended (then ended), and one's name.
    int leftBehind() const { return ended_ ? report_.leftBehind : 0; }
    std::string leftName() const { return report_.leftName; }
    // Its standard error, its first bytes, escaped: "" when it wrote none.
    std::string errorsGlimpse() const;

private:
    Spawn::Plan planFor(const Launch& launch, const std::string& path);
    void pump();
    std::optional<Read> drained();
    bool awaitOnce(std::chrono::steady_clock::time_point until);
    void readErrors();
    void readReport();
    void ended(const Report& r);
    void end();
    void append(std::string_view text);
    void progress() { lastProgress_ = std::chrono::steady_clock::now(); }

    Launch launch_;
    std::unique_ptr<RunFolder> folder_;
    Shepherd shepherd_;
    pid_t program_ = -1;
    int toChild_ = -1, fromChild_ = -1, errorsFrom_ = -1;
    std::string queued_;
    bool closeQueued_ = false;
    std::string output_, errors_;
    bool heldReturn_ = false;
    bool outputEnded_ = false;
    bool ended_ = false;  // the program has ended, as its shepherd reported
    Report report_{};
    std::chrono::steady_clock::time_point lastProgress_;
    std::size_t afterInput_ = 0;
    std::size_t lastUnread_ = std::numeric_limits<std::size_t>::max();
};

// Ends every program still running, each through its shepherd: for an
// interruption, so that nothing is left running behind its runner.
void endAllPrograms() noexcept;

// "exit status 0", "killed by signal 11 (Segmentation fault)", ...
std::string describeStatus(int status);

}  // namespace sessions
