#include <algorithm>
#include <charconv>
#include <optional>
#include <span>

#include "check/checks/Checks.h"
#include "check/checks/Dialogue.h"
#include "check/checks/Required.h"

namespace check {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t writeLimit = 64U << 20;  // past this, a program writes on and on

// The table's texts the checks wait for.
struct Texts {
    std::string letter, month, day, year, n, count, heightIntro, quit;
};

Texts textsOf(const SessionTable& table, Role role) {
    const std::string program(nameOf(role));
    const auto text = [&](const char* name) { return table.text(program, name); };
    return {text("letterPrompt"), text("monthPrompt"), text("dayPrompt"), text("yearPrompt"), text("askN"),
            text("countPrompt"), text("heightIntro"), text("quit")};
}

// A run whose input ends early: it must end within the deadline, without
// a signal and without writing on and on; its exit status is its own.
Check endsCheck(const Program& program, const Budget& budget, std::string behaviour, std::string typed) {
    return {Group::Robust, program.role, {std::move(behaviour)},
            [command = program.command, typed = std::move(typed), deadline = budget.deadline(milliseconds(20'000))] {
                const Transcript run = transcriptOf(command, typed, deadline, writeLimit);
                if (const auto why = stoppedRun(run)) {
                    return std::vector<Judgement>{{false, *why, ""}};
                }
                const std::string size = grouped(static_cast<long long>(run.output.size())) + " bytes";
                Judgement o{true, "ended, " + run.ending + ", " + size, ""};
                o.notes.emplace_back("end of input", "the run ends, " + describeStatus(run.status));
                return std::vector<Judgement>{o};
            },
            false, 0.1};
}

// The prompts a program may wait at, with the answer that keeps the user's
// tree: a date (to S only), E's n of 0; none at T's count, whose every
// answer replaces the tree.
struct Waiting {
    std::string_view prompt, answer;
};

// Reads until the program has been quiet for `quiet`, its output ends or
// the deadline passes; Data when it wrote past the limit.
Process::Read readUntilQuiet(Process& p, std::chrono::steady_clock::time_point end, milliseconds quiet) {
    Process::Read r = Process::Read::Data;
    while ((r = p.readSome(std::min(end, std::chrono::steady_clock::now() + quiet), false)) == Process::Read::Data) {
        if (p.writtenAfterInput() > writeLimit) {
            break;
        }
    }
    return r;
}

// The run ended on its own, after D or before the menu came back.
Judgement endedVerdict(Process& p, milliseconds deadline, bool listed) {
    const int status = p.wait(deadline);
    if (status >= Process::signalled || p.limitHit()) {
        return {false, p.describe(status), ""};
    }
    Judgement o{true, "the run ended, " + p.describe(status) +
                        (listed ? ", after D" : ", before the menu came back: the tree is lost"), ""};
    o.notes.emplace_back("a bad number", "the run ends (the tree is lost)");
    return o;
}

// The menu is back after D: `kept` must be listed.
Judgement keptVerdict(const std::string& output, std::size_t listedFrom, const std::string& kept) {
    const std::string shownKept = kept.substr(0, kept.find('\n'));
    const bool listed = output.find(kept, listedFrom) != std::string::npos;
    return {listed, listed ? "the menu came back, D lists " + shownKept + ": the tree kept"
                           : "the menu came back, but D no longer lists " + shownKept +
                                 ", typed before: the tree was not kept",
            ""};
}

// The prompt among `prompts` that the output ends with, if any.
const Waiting* waitingAt(const std::string& output, std::span<const Waiting> prompts) {
    for (const Waiting& candidate : prompts) {
        if (output.ends_with(candidate.prompt)) {
            return &candidate;
        }
    }
    return nullptr;
}

// Odd bytes typed into a command after a date was inserted, then the
// dialogue driven by what the program asks until the menu is back, then D:
// the date must still be listed. Whether the program skipped a token, a
// line or the command does not matter; ending the run there is allowed,
// and noted. `quiet`: how long the program is left still before its last
// words are read as a prompt.
Judgement drivenVerdict(const Launch& command, const RobustCase& robust, const Texts& texts, milliseconds deadline,
                      milliseconds quiet) {
    const Waiting prompts[] = {{texts.letter, "d\n"}, {texts.month, "3\n"}, {texts.day, "7\n"},
                               {texts.year, "2011\n"}, {texts.n, "0\n"}, {texts.count, ""}};
    Process p(command);
    p.send(robust.input);
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::size_t listedFrom = std::string::npos;  // where D's answer starts, once D is typed
    for (int steps = 0; steps < 40; ++steps) {
        const Process::Read r = readUntilQuiet(p, end, quiet);
        const std::string bytes = grouped(static_cast<long long>(p.output().size())) + " bytes";
        if (r == Process::Read::Data) {
            return {false, "still writing past " + bytes + ": it repeats without end", ""};
        }
        if (r == Process::Read::End) {
            return endedVerdict(p, deadline, listedFrom != std::string::npos);
        }
        if (std::chrono::steady_clock::now() >= end) {
            if (command.patience) {
                command.patience->lose();
            }
            return {false, "no answer within the deadline, after " + bytes, ""};
        }
        const Waiting* w = waitingAt(p.output(), prompts);
        if (w == nullptr) {
            continue;  // busy, or writing slowly
        }
        if (w->prompt == texts.letter && listedFrom != std::string::npos) {
            return keptVerdict(p.output(), listedFrom, robust.kept);
        }
        if (w->answer.empty()) {
            Judgement o{true, "asks for T's count again (not answered: any count replaces the tree)", ""};
            o.notes.emplace_back("a bad number at T's count", "asks again");
            return o;
        }
        if (w->prompt == texts.letter) {
            listedFrom = p.output().size();
        }
        p.send(w->answer);
    }
    return {false, "the menu did not come back after 40 answers", ""};
}

Check drivenCheck(const Program& program, const Budget& budget, const RobustCase& robust, const Texts& texts) {
    return {Group::Robust, program.role, {robust.name},
            [command = program.command, robust, texts, deadline = budget.deadline(milliseconds(20'000)),
             quiet = budget.deadline(milliseconds(200))] {
                return std::vector<Judgement>{drivenVerdict(command, robust, texts, deadline, quiet)};
            },
            false, 0.5};
}

std::string listingOf(int dates) {
    std::string listing;
    for (int year = 1; year <= dates; ++year) {
        listing += "1/1/" + std::to_string(year) + "\n ";
    }
    return listing + "\n";
}

// "i 1 1 YEAR" for each year from `first` to `last`.
std::string chainInsertions(int first, int last) {
    std::string typed;
    for (int year = first; year <= last; ++year) {
        typed += "i 1 1 " + std::to_string(year) + "\n";
    }
    return typed;
}

// Types the chain 1/1/1 to 1/1/`dates`; what went wrong, if anything.
std::optional<Judgement> typeChain(Dialogue& d, const Budget& budget, int dates) {
    // Typing a chain costs the square of its length: a tenth of it, timed,
    // sets the deadline of the rest, up to five minutes.
    if (!d.answer(chainInsertions(1, dates / 10), static_cast<std::size_t>(dates / 10) + 1,
                  budget.deadline(milliseconds(120'000)), false)) {
        return Judgement{false, "no answer to the first " + grouped(dates / 10) + " dates within the deadline" + d.ended(), ""};
    }
    // Bounded, so that a program slower than any correct one costs at most that.
    const auto rest = std::min(budget.deadline(milliseconds(60'000)) + milliseconds(static_cast<long long>(400'000 * d.seconds())),
                               budget.deadline(milliseconds(300'000)));
    if (!d.answer(chainInsertions(dates / 10 + 1, dates), static_cast<std::size_t>(dates - dates / 10), rest, false)) {
        return Judgement{false, "no answer to all " + grouped(dates) + " dates within " + duration(rest.count() / 1e3) + d.ended(), ""};
    }
    return std::nullopt;
}

// H on the chain must answer `dates`; what went wrong, if anything.
std::optional<Judgement> heightOfChain(Dialogue& d, const std::string& heightIntro, int dates, milliseconds shortly) {
    const bool answered = d.answer("h\n", 1, shortly);
    const std::size_t at = d.reply().find(heightIntro);
    long long h = -1;
    if (at != std::string::npos) {
        std::from_chars(d.reply().data() + at + heightIntro.size(), d.reply().data() + d.reply().size(), h);
    }
    if (!answered || h != dates) {
        return Judgement{false, "H " + (answered ? "answered " + grouped(h) : "did not answer within the deadline") +
                                  ", " + grouped(dates) + " being due", ""};
    }
    return std::nullopt;
}

// The long chain, command by command: typed whole, then listed, measured
// (the fast program only: the slow height of a chain never ends, by
// design) and left with Q, which must release it.
Judgement chainVerdict(const Program& program, const Texts& texts, const Budget& budget, int dates) {
    Dialogue d(program.command, texts.letter);
    if (const auto failed = typeChain(d, budget, dates)) {
        return *failed;
    }
    const auto shortly = budget.deadline(milliseconds(10'000));
    if (!d.answer("d\n", 1, shortly) || d.reply().find(listingOf(dates)) == std::string::npos) {
        return {false, "D did not list the " + grouped(dates) + " dates 1/1/1 to 1/1/" + std::to_string(dates) +
                           " in order", ""};
    }
    if (program.role == Role::Fast) {
        if (const auto failed = heightOfChain(d, texts.heightIntro, dates, shortly)) {
            return *failed;
        }
    }
    d.process().send("q\n");
    const bool ended = d.process().readToEnd(shortly);
    const int status = d.process().wait(shortly);
    if (!ended || status != 1 || !d.reply().ends_with(texts.quit)) {
        return {false, "Q with the chain in place: " + d.process().describe(status) +
                           (d.reply().ends_with(texts.quit) ? "" : ", without its text at the end") + ", 1 is due", ""};
    }
    return {true, grouped(dates) + " dates listed in order" + (program.role == Role::Fast ? ", H " + grouped(dates) : "") +
                      ", Q with status 1", ""};
}

// Each prompt must reach the pipe before the program waits for its answer.
Judgement promptsVerdict(const Program& program, const Texts& t, const Budget& budget) {
    Process p(program.command);
    const std::pair<std::string_view, std::string_view> dialogue[] = {
        {t.letter, "i\n"},  {t.month, "2\n"},  {t.day, "29\n"},    {t.year, "2011\n"}, {t.month, "2\n"},
        {t.day, "29\n"},    {t.year, "2012\n"}, {t.letter, "s\n"},  {t.month, "2\n"},    {t.day, "29\n"},
        {t.year, "2012\n"}, {t.letter, "h\n"},  {t.letter, "t\n"},  {t.count, "3\n"},    {t.letter, "e\n"},
        {t.n, "5\n"},       {t.letter, "q\n"},
    };
    const auto deadline = budget.deadline(milliseconds(5'000));
    int step = 0;
    for (const auto& [prompt, typed] : dialogue) {
        ++step;
        if (!p.readUntil(prompt, deadline)) {
            const std::string& out = p.output();
            // Still running, its input all read: it waits for an answer to a
            // prompt it has not let out.
            const bool waiting = p.running() && p.unread() == 0;
            return {false, "step " + std::to_string(step) + ": \"" + glimpse(prompt) + "\" did not arrive" +
                               (waiting ? " while the program waits for its answer: is its output flushed before "
                                          "it reads?" : ""),
                    "the output ends:\n" + glimpse(out.substr(out.size() - std::min<std::size_t>(out.size(), 300)), 300)};
        }
        p.send(typed);
    }
    const bool ended = p.readToEnd(deadline);
    const int status = p.wait(deadline);
    return {ended && status >= 0 && status < Process::signalled,
            std::to_string(step) + " prompts each arrived before the answer was sent; " + p.describe(status), ""};
}

}  // namespace

std::vector<Check> robustChecks(const SessionTable& table, const Program& program, const Budget& budget) {
    const Texts texts = textsOf(table, program.role);
    const int dates = budget.chain;
    std::vector<Check> checks;
    checks.push_back({Group::Robust, program.role,
                      {"a chain of " + grouped(dates) + " dates: listed, " +
                       (program.role == Role::Fast ? "H right, " : "") + "Q's status"},
                      [program, texts, budget, dates] {
                          return std::vector<Judgement>{chainVerdict(program, texts, budget, dates)};
                      },
                      false, 10.0 * dates / 100'000 * dates / 100'000});
    checks.push_back({Group::Robust, program.role, {"each prompt arrives before the program waits"},
                      [program, texts, budget] {
                          return std::vector<Judgement>{promptsVerdict(program, texts, budget)};
                      }});
    for (const RobustCase& c : table.robustCases(nameOf(program.role))) {
        checks.push_back(c.kept.empty() ? endsCheck(program, budget, c.name, c.input)
                                        : drivenCheck(program, budget, c, texts));
    }
    return checks;
}

}  // namespace check
