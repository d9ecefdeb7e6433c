#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

// A real program started with its standard input and output on pipes, as
// another program driving it would see it. Every wait has a deadline, so a
// program that never answers fails the test instead of hanging it.
// Built with SAMPLE_LAUNCHER, the program is started through that loader
// (Wine); built for WINDOWS_PROGRAMS, the CRLF line ends that a Windows
// program writes are read as LF.
class Child {
public:
    explicit Child(const std::string& path);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    void send(std::string_view text);
    void closeInput();

    // Reads until the output so far ends with `suffix`; false when the
    // deadline passes or the output ends first.
    bool readUntil(std::string_view suffix, std::chrono::milliseconds timeout);
    // Reads to the end of the output; false when the deadline passes first.
    bool readToEnd(std::chrono::milliseconds timeout);
    // The exit status, or -1 when the program had to be killed.
    int wait(std::chrono::milliseconds timeout);

    const std::string& output() const { return output_; }

private:
    enum class Read { Data, End, Timeout };
    // One poll and read.
    Read readSome(std::chrono::steady_clock::time_point deadline);
    void append(std::string_view text);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string output_;
    bool heldReturn_ = false;
};

// Runs the program with `input` written to a pipe and closed, and collects
// everything it writes within the deadline.
struct Transcript {
    std::string output;
    int status;
};
Transcript runThroughPipes(const std::string& path, std::string_view input,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
