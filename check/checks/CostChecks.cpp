#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "check/checks/Checks.h"
#include "check/checks/Dialogue.h"
#include "check/checks/Required.h"
#include "check/math/Growth.h"

namespace check {
namespace {

using std::chrono::milliseconds;

constexpr double batchLasts = 0.002;  // seconds of H timed together
constexpr int repeats = 7;             // batches timed at each length
constexpr double tooLong = 0.03;      // an H this long ends the doubling probe
constexpr int longestShortChain = 40;
constexpr int longChains[] = {2000, 4000, 8000, 16000, 32000, 64000};
// A linear height's log-log slope over these lengths, allowing for a time
// per node that doubles or halves with the machine's caches and whatever
// else it runs; a quadratic one's is 2.
constexpr double linearLow = 0.5, linearHigh = 1.5;

struct Timing {
    int dates;
    double seconds;  // one H's CPU time
    double spread = 0;  // how far it may be off: the next fastest batch's excess
};

struct HTime {
    double fastest, spread;
};

// H on a chain in one process that grows between timings, so that start-up
// never counts: dates 1/1/1, 1/1/2, ... in ascending order.
class ChainTimer {
public:
    ChainTimer(const Program& program, std::string letterPrompt, std::string heightIntro, const Budget& budget)
        : dialogue_(program.command, std::move(letterPrompt)), heightIntro_(std::move(heightIntro)), budget_(budget), role_(program.role) {}

    // The first prompt, then the chain grown to `dates`.
    bool growTo(int dates) {
        std::string typed;
        for (int year = dates_ + 1; year <= dates; ++year) {
            typed += "i 1 1 " + std::to_string(year) + "\n";
        }
        const std::size_t prompts = static_cast<std::size_t>(dates - dates_) + (started_ ? 0 : 1);
        started_ = true;
        if (!dialogue_.answer(typed, prompts, budget_.deadline(milliseconds(60'000)), false)) {
            problem_ = "typing the chain up to " + grouped(dates) + (dates == 1 ? " date" : " dates") +
                       ", no answer within the deadline" + dialogue_.ended();
            return false;
        }
        dates_ = dates;
        return true;
    }

    // One H's CPU time at the chain's present length: batches of H grow
    // until one takes a while, then the fastest of several such batches
    // counts, and the next fastest says how far it may be off. Nothing when
    // an answer is missing or wrong.
    std::optional<HTime> timeH() {
        int batch = 1;
        std::vector<double> times;
        while (times.size() < static_cast<std::size_t>(repeats)) {
            const std::optional<double> t = timeBatch(batch);
            if (!t) {
                return std::nullopt;
            }
            if (*t * batch < batchLasts && batch < 4096) {
                batch *= 2;
                continue;
            }
            times.push_back(*t);
        }
        std::sort(times.begin(), times.end());
        return HTime{times[0], times[1] - times[0]};
    }

    const std::string& problem() const { return problem_; }

private:
    // One H's time over a batch of `batch` H.
    std::optional<double> timeBatch(int batch) {
        std::string typed;
        for (int i = 0; i < batch; ++i) {
            typed += "h\n";
        }
        if (!dialogue_.answer(typed, static_cast<std::size_t>(batch), budget_.deadline(milliseconds(60'000)))) {
            problem_ = "H on a chain of " + grouped(dates_) + " dates: no answer within the deadline" + dialogue_.ended();
            return std::nullopt;
        }
        if (!heightsRight(batch)) {
            return std::nullopt;
        }
        return dialogue_.cpuSeconds() / batch;
    }

    bool heightsRight(int answers) {
        const std::string& reply = dialogue_.reply();
        std::size_t at = 0;
        for (int i = 0; i < answers; ++i) {
            at = reply.find(heightIntro_, at);
            long long h = -1;
            if (at != std::string::npos) {
                at += heightIntro_.size();
                std::from_chars(reply.data() + at, reply.data() + reply.size(), h);
            }
            if (at == std::string::npos) {
                const std::string role(nameOf(role_));
                problem_ = "H's answer does not hold \"" + glimpse(heightIntro_) + "\", as the " + role +
                           " program's does: is this the " + role + " program?";
                return false;
            }
            if (h != dates_) {
                problem_ = "H on a chain of " + grouped(dates_) + (dates_ == 1 ? " date" : " dates") + " answered " +
                           (h < 0 ? "no height" : std::to_string(h));
                return false;
            }
        }
        return true;
    }

    Dialogue dialogue_;
    std::string heightIntro_;
    Budget budget_;
    Role role_;
    int dates_ = 0;
    bool started_ = false;
    std::string problem_;
};

// H on chains of 1, 2, ... dates until one H takes too long or the chain
// reaches longestShortChain.
std::optional<std::vector<Timing>> shortChains(ChainTimer& timer) {
    std::vector<Timing> timings;
    for (int dates = 1; dates <= longestShortChain; ++dates) {
        const auto t = timer.growTo(dates) ? timer.timeH() : std::nullopt;
        if (!t) {
            return std::nullopt;
        }
        timings.push_back({dates, t->fastest, t->spread});
        if (t->fastest > tooLong) {
            break;
        }
    }
    return timings;
}

// How an H's time grows with the chain, beyond what any command costs.
struct Growth {
    double floor = 0;                 // one H on the shortest chains
    std::vector<Timing> rising;       // timings well above the floor
    double perDate = 0;               // log2 of the growth factor per date, over `rising`
};

Growth doublingOf(const std::vector<Timing>& timings) {
    Growth g;
    g.floor = timings.front().seconds;
    for (std::size_t i = 1; i < std::min<std::size_t>(timings.size(), 4); ++i) {
        g.floor = std::min(g.floor, timings[i].seconds);
    }
    std::vector<double> x, y;
    for (const Timing& t : timings) {
        if (t.seconds - g.floor >= 10 * g.floor) {
            g.rising.push_back(t);
            x.push_back(t.dates);
            y.push_back(std::log2(t.seconds - g.floor));
        }
    }
    g.perDate = slope(x, y);
    return g;
}

bool doubles(const Growth& g) {
    return g.rising.size() >= 3 && g.perDate > 0.5;
}

std::string doublingText(const Growth& g) {
    char text[160];
    std::snprintf(text, sizeof text, "time ∝ 2^(%.2f k) from %d to %d dates (%d dates: %s per H, 1 date: %s)",
                  g.perDate, g.rising.front().dates, g.rising.back().dates, g.rising.back().dates,
                  duration(g.rising.back().seconds).c_str(), duration(g.floor).c_str());
    return text;
}

Judgement slowVerdict(ChainTimer& timer) {
    const auto timings = shortChains(timer);
    if (!timings) {
        return {false, timer.problem(), ""};
    }
    const Growth g = doublingOf(*timings);
    if (!doubles(g)) {
        return {false, "does not double per date: " + grouped(timings->back().dates) + " dates " +
                           duration(timings->back().seconds) + " per H, 1 date " + duration(g.floor) +
                           " (is the recomputation optimised away?)",
                ""};
    }
    const bool holds = g.perDate >= 0.7 && g.perDate <= 1.3;
    return {holds, (holds ? "doubles per date: " : "grows, but not by doubling per date: ") + doublingText(g), ""};
}

// H's time against the chain's length beyond a fixed part, the intercept
// of a least-squares fit, so that what a command costs besides the height
// (a program that writes its menu in many pieces pays that at every length
// alike) cannot bend the growth's log-log slope. Not judged when what
// grows is within how far the times may be off.
Judgement linearVerdict(const std::vector<Timing>& shortOnes, const std::vector<Timing>& lengthy) {
    std::vector<double> x, y;
    double spread = 0;
    for (const Timing& t : lengthy) {
        x.push_back(t.dates);
        y.push_back(t.seconds);
        spread = std::max(spread, t.spread);
    }
    // What H costs on the longest short chain bounds what is fixed.
    const PowerFit fit = powerBeyondFixed(x, y, shortOnes.back().seconds);
    const Timing& first = lengthy.front();
    const Timing& last = lengthy.back();
    char figures[200];
    std::snprintf(figures, sizeof figures, "%s to %s dates: %s to %s of CPU per H", grouped(first.dates).c_str(),
                  grouped(last.dates).c_str(), duration(first.seconds).c_str(), duration(last.seconds).c_str());
    if (last.seconds - first.seconds <= 4 * spread) {
        return notJudged("H's time grew no more than it may be off by (" + std::string(figures) + ", each ± " +
                         duration(spread) + "): its growth cannot be measured here");
    }
    char text[320];
    std::snprintf(text, sizeof text, "flat to %d dates (%s per H); %s, beyond a fixed %s: time ∝ L^%.2f",
                  shortOnes.back().dates, duration(shortOnes.back().seconds).c_str(), figures,
                  duration(fit.fixed).c_str(), fit.power);
    const bool holds = fit.power >= linearLow && fit.power <= linearHigh;
    return {holds, (holds ? "linear: " : "not linear: ") + std::string(text), ""};
}

Judgement fastVerdict(ChainTimer& timer) {
    const auto timings = shortChains(timer);
    if (!timings) {
        return {false, timer.problem(), ""};
    }
    const Growth g = doublingOf(*timings);
    if (doubles(g)) {
        return {false, "exponential: " + doublingText(g), ""};
    }
    std::vector<Timing> lengthy;
    for (const int dates : longChains) {
        const auto t = timer.growTo(dates) ? timer.timeH() : std::nullopt;
        if (!t) {
            return {false, timer.problem(), ""};
        }
        lengthy.push_back({dates, t->fastest, t->spread});
    }
    if (lengthy.back().seconds - g.floor < g.floor / 2) {
        return {false, "does not grow with the chain: " + duration(lengthy.back().seconds) + " per H at " +
                           grouped(lengthy.back().dates) + " dates, " + duration(g.floor) +
                           " at 1 date (a height kept instead of computed?)", ""};
    }
    return linearVerdict(*timings, lengthy);
}

}  // namespace

std::vector<Check> costChecks(const SessionTable& table, const Program& program, const Budget& budget) {
    const bool fast = program.role == Role::Fast;
    std::string intro = table.text(nameOf(program.role), "heightIntro");
    std::string letter = table.text(nameOf(program.role), "letterPrompt");
    return {{Group::Cost, program.role,
             {fast ? "H's time on chains grows linearly" : "H's time on chains doubles per date"},
             [program, letter, intro, budget, fast] {
                 ChainTimer timer(program, letter, intro, budget);
                 return std::vector<Judgement>{fast ? fastVerdict(timer) : slowVerdict(timer)};
             },
             true, fast ? 2.5 : 1.5}};
}

}  // namespace check
