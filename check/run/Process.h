#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// A program started with its standard input and output on pipes, as
// another program driving it sees it. Every wait has a deadline, so a
// program that never answers is reported instead of waited for.

namespace check {

// What to start: the words of the command line (a launcher's, such as
// "wine", then the program's path), and whether the program ends its lines
// with CR LF, as a Windows program does: those are then read as LF.
struct Command {
    std::vector<std::string> words;
    bool crlf = false;
};

class Process {
public:
    static constexpr int signalled = 256;

    // Throws std::runtime_error when the command cannot be started.
    explicit Process(const Command& command);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    void send(std::string_view text);
    void closeInput();

    enum class Read { Data, End, Timeout };
    // One wait for output and one read of what there is.
    Read readSome(std::chrono::steady_clock::time_point deadline);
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

private:
    void append(std::string_view text);
    void end();

    bool crlf_ = false;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string output_;
    bool heldReturn_ = false;
};

// A whole run: `input` written to the program and closed, and everything
// it writes within the deadline, or up to `outputLimit` bytes.
struct Transcript {
    enum class Stop { None, Deadline, TooMuchOutput };
    std::string output;
    int status = -1;  // as Process::wait; -1 when stopped
    Stop stopped = Stop::None;
};
Transcript transcriptOf(const Command& command, std::string_view input, std::chrono::milliseconds timeout,
                        std::size_t outputLimit = std::numeric_limits<std::size_t>::max());

// Kills every program still running, with its process group: for a signal
// handler (it only kills), so that an interrupted check leaves nothing
// running behind it.
void endAllPrograms() noexcept;

// "exit status 0", "killed by signal 11 (Segmentation fault)", ...
std::string describeStatus(int status);

}  // namespace check
