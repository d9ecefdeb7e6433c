#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "sessions/spawn/Spawn.h"

namespace sessions {
namespace {

// A limit that changes nothing a shell does, so that a plan takes the
// fork's way to its program instead of posix_spawn's.
ResourceLimits harmless() {
    ResourceLimits limits;
    limits.entries[limits.count++] = {RLIMIT_CORE, {0, 0}};
    return limits;
}

struct Started {
    int error = 0;
    std::string output;
    int status = -1;
};

// Starts `plan`, its output on a pipe read to the end.
Started runOf(Spawn::Plan plan) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    plan.output = pipe[1];
    Started run;
    pid_t pid = -1;
    run.error = Spawn(std::move(plan)).start(pid);
    close(pipe[1]);
    char buffer[256];
    for (ssize_t n; (n = read(pipe[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe[0]);
    if (run.error == 0) {
        waitpid(pid, &run.status, 0);
    }
    return run;
}

Spawn::Plan shell(const std::string& script) {
    Spawn::Plan plan;
    plan.words = {"/bin/sh", "-c", script};
    return plan;
}

// posix_spawn and the fork give a program the same: its words, its
// environment, /dev/null, its folder, its group or session, its signals.
TEST(Spawn, BothWaysGiveTheSame) {
    // Fields 1, 5 and 6 of /proc/PID/stat: the process, its group, its session.
    const std::string ids = "set -- $(cat /proc/$$/stat); ";
    // Whether it ignores SIGPIPE (13), as this process does meanwhile.
    const std::string ignored = "mask=$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status); echo $((0x$mask >> 12 & 1))";
    const struct {
        const char* name;
        std::string script;
        std::function<void(Spawn::Plan&)> set;
        std::string output;
    } cases[] = {
        {"words", "echo \"$0\" one", [](Spawn::Plan&) {}, "/bin/sh one\n"},
        {"environment", "echo \"$GREETING\"", [](Spawn::Plan& p) { p.environment = {{"GREETING=hello"}}; }, "hello\n"},
        {"null input", "readlink /proc/$$/fd/0", [](Spawn::Plan& p) { p.input = Spawn::nullDevice; }, "/dev/null\n"},
        {"folder", "pwd", [](Spawn::Plan& p) { p.folder = std::string(1, '/'); }, "/\n"},
        {"own group", ids + "[ \"$1\" = \"$5\" ] && [ \"$1\" != \"$6\" ] && echo group",
         [](Spawn::Plan& p) { p.group = Spawn::Group::Own; }, "group\n"},
        {"session", ids + "[ \"$1\" = \"$6\" ] && echo session", [](Spawn::Plan& p) { p.group = Spawn::Group::Session; },
         "session\n"},
        {"signals as ours", ignored, [](Spawn::Plan&) {}, "1\n"},
        {"default signals", ignored, [](Spawn::Plan& p) { p.defaultSignals = true; }, "0\n"},
    };
    const auto before = signal(SIGPIPE, SIG_IGN);
    for (const auto& c : cases) {
        for (const bool forks : {false, true}) {
            Spawn::Plan plan = shell(c.script);
            c.set(plan);
            if (forks) {
                plan.limits = harmless();
            }
            const Started run = runOf(std::move(plan));
            EXPECT_EQ(run.error, 0) << c.name << (forks ? ", forked" : "");
            EXPECT_EQ(run.output, c.output) << c.name << (forks ? ", forked" : "");
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.name;
        }
    }
    signal(SIGPIPE, before);
}

// The fork's way sets the limits in the program's process.
TEST(Spawn, LimitsReachTheProgram) {
    Spawn::Plan plan = shell("ulimit -n");
    plan.limits.entries[plan.limits.count++] = {RLIMIT_NOFILE, {48, 48}};
    EXPECT_EQ(runOf(std::move(plan)).output, "48\n");
}

// A program that cannot start is told by exec's error, either way, and
// leaves no process behind.
TEST(Spawn, CannotStartIsExecsError) {
    char plain[] = "/tmp/spawn-test-XXXXXX";
    const int fd = mkstemp(plain);
    ASSERT_GE(fd, 0);
    close(fd);
    const struct {
        std::string program;
        int error;
    } cases[] = {{"/nonexistent/program", ENOENT}, {plain, EACCES}};
    for (const auto& c : cases) {
        for (const bool forks : {false, true}) {
            Spawn::Plan plan;
            plan.words = {c.program};
            if (forks) {
                plan.limits = harmless();
            }
            EXPECT_EQ(runOf(std::move(plan)).error, c.error) << c.program << (forks ? ", forked" : "");
            EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
            EXPECT_EQ(errno, ECHILD);
        }
    }
    unlink(plain);
    Spawn::Plan searched;
    searched.words = {"sh"};
    searched.limits = harmless();
    EXPECT_THROW(Spawn{std::move(searched)}, std::invalid_argument);
}

}  // namespace
}  // namespace sessions
