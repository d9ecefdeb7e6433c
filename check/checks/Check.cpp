/*
 * Turns the outcomes of runs and checks into verdicts and short English phrases. A Judgement
 * carries a kind, which verdictOf reads before it looks at holds. stoppedRun words a Transcript's
 * abnormal end, with grouped for byte counts and duration for times, and its text can serve
 * directly as a Judgement's evidence. No state is kept between calls.
 */
#include "check/checks/Check.h"

#include <cmath>
#include <cstdio>

namespace check {

std::string_view nameOf(Group group) {
    switch (group) {
        case Group::Fixed: return "fixed";
        case Group::Random: return "random";
        case Group::Cost: return "cost";
        case Group::Robust: return "robust";
    }
    return "";
}

std::string_view nameOf(Role role) {
    switch (role) {
        case Role::Fast: return "fast";
        case Role::Slow: return "slow";
    }
    return "";
}

std::chrono::milliseconds Budget::deadline(std::chrono::milliseconds native) const {
    // Rounded up, so a fractional slowdown never shortens a deadline: 1001 ms at 1.5 gives 1501.5,
    // hence 1502 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(static_cast<double>(native.count()) * slowdown)));
}

Verdict verdictOf(const Judgement& o) {
    switch (o.kind) {
        case Judgement::Kind::NotJudged: return Verdict::NotJudged;
        case Judgement::Kind::Unresolved: return Verdict::Unresolved;
        case Judgement::Kind::Judged: break;
    }
    return o.holds ? Verdict::Holds : Verdict::Fails;
}

Judgement unresolved() {
    Judgement o{false, "unresolved: bst-check failed to reach a verdict here, a fault of its own (what failed is on its "
                     "standard error); it counts neither way", ""};
    // Without this the kind would stay Judged and, with holds false, verdictOf would count it as
    // Fails.
    o.kind = Judgement::Kind::Unresolved;
    return o;
}

Judgement notJudged(std::string reason) {
    Judgement o{false, std::move(reason), ""};
    o.kind = Judgement::Kind::NotJudged;
    return o;
}

std::optional<std::string> stoppedRun(const Transcript& run) {
    const std::string bytes = grouped(static_cast<long long>(run.output.size())) + " bytes";
    const std::string errors = run.errors.empty() ? "" : "; " + run.errors;
    // The first cause that matches is the one told, so a run with a limit set is put down to that
    // limit whatever its status.
    if (run.limit) {
        return *run.limit + ", after " + bytes + errors;
    }
    if (run.stopped == Transcript::Stop::Deadline) {
        return "no end within " + duration(static_cast<double>(run.deadline.count()) / 1e3) + ", after " + bytes +
               (run.output.empty() ? " (not even its menu)" : "") +
               (run.unread > 0 ? "; it stopped reading, " + grouped(static_cast<long long>(run.unread)) +
                                     " bytes of its input unread" : "") + errors;
    }
    if (run.stopped == Transcript::Stop::TooMuchOutput) {
        return "still writing past " + bytes + ": it repeats without end";
    }
    if (run.status >= Process::signalled) {
        return run.ending + ", after " + bytes;
    }
    // Reached only by a run that no test above caught; processes left running still keep it from
    // counting as ended of itself.
    if (run.leftBehind > 0) {
        return run.ending + ", but it left " + std::to_string(run.leftBehind) +
               (run.leftBehind == 1 ? " process" : " processes") + " running (" + run.leftName +
               "), ended by bst-check";
    }
    return std::nullopt;
}

std::string grouped(long long value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 12345, at i = 2, three
        // are left, giving 12,345. Testing i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

std::string duration(double seconds) {
    char text[32];
    // Three significant digits in the largest unit that fits: 0.25 gives "250 ms", and zero falls
    // through to "0 µs".
    if (seconds >= 1) {
        std::snprintf(text, sizeof text, "%.3g s", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.3g µs", seconds * 1e6);
    }
    return text;
}

}  // namespace check
