#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sessions/run/Process.h"
#include "sessions/run/Transcript.h"

// What bst-check runs: checks, each of one group and one program, each
// reporting on one or more behaviours with the evidence for its verdict.

namespace check {

// The running of a program, as the checks name it.
using sessions::describeStatus;
using sessions::endAllPrograms;
using sessions::Launch;
using sessions::Limits;
using sessions::parseSize;
using sessions::Patience;
using sessions::Process;
using sessions::ProgramFault;
using sessions::Stalled;
using sessions::Transcript;
using sessions::transcriptOf;

enum class Group { Fixed, Random, Cost, Robust };
inline constexpr Group allGroups[] = {Group::Fixed, Group::Random, Group::Cost, Group::Robust};
std::string_view nameOf(Group group);

// Which of the two programs a program under check stands for; its name is
// also the name of its texts in the session table.
enum class Role { Fast, Slow };
std::string_view nameOf(Role role);

struct Program {
    Role role;
    Launch command;
};

// The sizes of the checks and their deadlines. A program run under an
// emulator or a sanitizer is `slowdown` times slower than a native one:
// every deadline is that many times longer.
struct Budget {
    double slowdown = 1;
    int chain = 100'000;        // dates typed in ascending order for the robustness chain
    int experimentRuns = 3;     // E runs at each size, n = 100 and n = 1000
    int timeTestCount = 500'000; // T's batch before D lists what is left
    bool exact = false;         // every byte as our programs write it, the choices left open included
    Limits limits;              // what each program runs under

    std::chrono::milliseconds deadline(std::chrono::milliseconds native) const;
};

// A judgement on one behaviour: whether it holds (its verdict, below), a
// line of evidence, and for a failure the lines that show it (a program's
// output around where it departs). A behaviour that could not be judged
// (its run was interrupted, its verdict rests on another that failed, or
// its measurement cannot be trusted here) holds nothing against the
// program.
struct Judgement {
    enum class Kind { Judged, NotJudged, Unresolved };
    bool holds = false;
    std::string evidence;
    std::string detail;
    // The handling seen where a choice is left open: (the choice, what the
    // program did), for the notes under the table.
    std::vector<std::pair<std::string, std::string>> notes = {};
    std::string typed = {};  // for a failed session: what was typed where it departs
    Kind kind = Kind::Judged;
};

// What a judgement says: "holds", "fails", "not judged", or "unresolved":
// bst-check's own code failed, and the behaviour counts neither way.
enum class Verdict { Holds, Fails, NotJudged, Unresolved };
Verdict verdictOf(const Judgement& o);
Judgement notJudged(std::string reason);
Judgement unresolved();

struct Check {
    Group group;
    Role role;
    std::vector<std::string> behaviours;  // one judgement each, in this order
    std::function<std::vector<Judgement>()> run;
    bool alone = false;    // timed: runs with nothing beside it
    double seconds = 0.1;  // about how long it takes natively, to start long ones first
    std::size_t submission = 0;  // with --class, whose program it checks
};

// Why a whole run shows nothing of what it was to show: stopped at its
// deadline, still writing past its limit, or ended by a signal, in the
// same words wherever it happens; nothing when it ended of itself.
std::optional<std::string> stoppedRun(const Transcript& run);

// "12,345"
std::string grouped(long long value);
// "1.23 ms", "45 µs", "2.5 s"
std::string duration(double seconds);

}  // namespace check
