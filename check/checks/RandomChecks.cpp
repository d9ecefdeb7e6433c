// The random group for one program: E's heights against the exact law of
// the height, its summary worked out again and its seed; and T's checks
// (TimeTestChecks.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "check/checks/Checks.h"
#include "check/checks/Dialogue.h"
#include "check/checks/Experiments.h"
#include "check/checks/RandomVerdicts.h"
#include "check/checks/TimeTestChecks.h"
#include "check/math/Summaries.h"
#include "study/math/GoodnessOfFit.h"
#include "study/math/HeightLaw.h"

namespace check {
namespace {

constexpr long long experimentSizes[] = {100, 1000};
const std::string treesText = std::to_string(experimentTrees);

// Whether an experiment of size n printed all its trees, numbered in order.
bool printedAll(const Experiment& e, long long n) {
    return e.n == n && e.numbered && e.heights.size() == experimentTrees;
}

// Whether each of the `runs` experiments of size n printed all its trees.
bool printedAll(const std::vector<Experiment>& experiments, long long n, int runs) {
    return std::count_if(experiments.begin(), experiments.end(),
                         [n](const Experiment& e) { return printedAll(e, n); }) == runs;
}

// The heights of the experiments with size n against the law at n.
Judgement lawOf(const std::vector<Experiment>& experiments, long long n, int runs) {
    static const study::HeightLawTable laws =
        study::exactHeightLawTable({std::begin(experimentSizes), std::end(experimentSizes)});
    std::vector<std::int64_t> counts;
    int complete = 0;
    double sum = 0;
    for (const Experiment& e : experiments) {
        if (!printedAll(e, n)) {
            continue;
        }
        ++complete;
        for (const int h : e.heights) {
            const auto at = static_cast<std::size_t>(std::max(h, 0));
            counts.resize(std::max(counts.size(), at + 1));
            ++counts[at];
            sum += h;
        }
    }
    if (complete != runs) {
        return {false, std::to_string(complete) + " of " + std::to_string(runs) + " runs of E with n = " +
                           std::to_string(n) + " printed " + treesText + " trees numbered 0 to " +
                           std::to_string(experimentTrees - 1), ""};
    }
    const study::HeightLaw& law = *laws.at(n);
    const auto fit = study::chiSquareTest(counts, law.mass);
    const auto heights = static_cast<long long>(experimentTrees) * runs;
    const std::string figures = grouped(heights) + " heights, mean " +
                                withDecimals(sum / static_cast<double>(heights), 2) +
                                " (the law's " + withDecimals(static_cast<double>(law.moments.mean), 2) + ")";
    return fitVerdict(figures + ",", fit);
}

// The summary lines after an experiment's last height, against the figures
// worked out from its heights; empty when they agree.
// The slow summary's title and labels, from the table.
struct SummaryTexts {
    std::string title;
    std::string labels[4];
};

SummaryTexts summaryTexts(const SessionTable& table, Role role) {
    if (role == Role::Fast) {
        return {};
    }
    const auto text = [&](const char* name) { return table.text("slow", name); };
    return {text("summaryTitle"), {text("meanLabel"), text("sdLabel"), text("band2Label"), text("band3Label")}};
}

std::string summaryMismatch(const Experiment& e, Role role, const SummaryTexts& texts) {
    const bool fast = role == Role::Fast;
    const auto& labels = texts.labels;
    // The slow summary's heights again, then its title, before its figures.
    const std::size_t first = fast ? 0 : slowSummaryTrees + 1;
    if (e.after.size() < first + 4) {
        return "the summary has " + std::to_string(e.after.size()) + " lines";
    }
    if (!fast) {
        for (std::size_t i = 0; i < slowSummaryTrees; ++i) {
            if (e.after[i] != std::to_string(e.heights[i])) {
                return "line " + std::to_string(i + 1) + " of the summary is \"" + e.after[i] + "\", height #" +
                       std::to_string(i) + " being " + std::to_string(e.heights[i]);
            }
        }
        if (e.after[slowSummaryTrees] != texts.title) {
            return "line " + std::to_string(first) + " of the summary is \"" + e.after[slowSummaryTrees] + "\"";
        }
    }
    const std::vector<Figure> due = fast ? fastSummary(e.heights) : slowSummary(e.heights);
    for (std::size_t k = 0; k < due.size(); ++k) {
        std::string_view line = e.after[first + k];
        if (!fast && !line.starts_with(labels[k])) {
            return std::string(1, '"').append(line).append("\" where \"").append(labels[k]).append("\" is due");
        }
        line.remove_prefix(fast ? 0 : labels[k].size());
        if (!showsValue(line, due[k].value)) {
            return due[k].name + " printed " + std::string(line) + ", from the printed heights " +
                   printed(due[k].value);
        }
    }
    return "";
}

Judgement summaries(const std::vector<Experiment>& experiments, Role role, const SummaryTexts& texts) {
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        const Experiment& e = experiments[i];
        const std::string mismatch = e.heights.size() == experimentTrees ? summaryMismatch(e, role, texts) : "it printed " +
                                                                   std::to_string(e.heights.size()) + " heights";
        if (!mismatch.empty()) {
            return {false, "E run " + std::to_string(i + 1) + " (n = " + std::to_string(e.n) + "): " + mismatch, ""};
        }
    }
    return {true, std::to_string(experiments.size()) + " summaries agree with their heights to the printed digits",
            ""};
}

// E's time from n = 100 to n = 1000 against the height each program must
// use: the single-visit height's E grows about as building the trees does
// (some 10 times natively, 33 seen on two cores while another build filled
// the machine), the recomputing one's as its cost (300 to 500 times
// natively, 69 seen under a sanitizer, whose overheads weigh most on the
// small trees). Each program fails only on growth plainly of the other
// height; between the two bounds neither is ruled out.
constexpr double singleVisitMost = 60;
constexpr double recomputingLeast = 25;

// E's CPU time at each size, the fastest of its runs, and its wall-clock
// time beside it for the reader.
struct ExperimentTimes {
    std::vector<double> cpu[2], wall[2];  // at n = 100, n = 1000
};

Judgement ownHeightVerdict(const ExperimentTimes& times, Role role) {
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double small = fastest(times.cpu[0]), large = fastest(times.cpu[1]);
    if (small <= 0) {
        return notJudged("E's CPU time could not be read");
    }
    const double growth = large / small;
    const double wallGrowth = fastest(times.wall[1]) / std::max(fastest(times.wall[0]), 1e-6);
    const bool slow = role == Role::Slow;
    const bool holds = slow ? growth >= recomputingLeast : growth <= singleVisitMost;
    const char* like = growth > singleVisitMost    ? "as with the recomputing height"
                       : growth < recomputingLeast ? "as with the single-visit height"
                                                   : "which either height may give";
    char text[200];
    std::snprintf(text, sizeof text, "E of 1000 dates %s of CPU, of 100 dates %s: %.0f times (%.0f by the wall clock), ",
                  duration(large).c_str(), duration(small).c_str(), growth, wallGrowth);
    return {holds, text + std::string(like) +
                       (holds ? "" : slow ? ", where the slow program's E must recompute"
                                          : ", where the fast program's E must visit each node once"),
            ""};
}

ExperimentTexts experimentTexts(const SessionTable& table, Role role) {
    const std::string program(nameOf(role));
    const auto text = [&](const char* name) { return table.text(program, name); };
    return {text("treeOpen"), text("treeNumber"), text("heightIs"), text("letterPrompt")};
}

Check experimentCheck(const Program& program, const Budget& budget, const SummaryTexts& texts,
                      const ExperimentTexts& lines) {
    const bool slow = program.role == Role::Slow;
    // The slow height takes some 4 to 7 s an E of 1000 dates natively, and
    // three of them run here: on two busy cores they took more than 60 s.
    // A deadline catches a hang, so it is generous.
    const auto deadline = budget.deadline(std::chrono::seconds(slow ? 180 : 60));
    const auto lawBehaviour = [](long long n) {
        return "E: " + treesText + " heights of n = " + std::to_string(n) + " by the exact law";
    };
    const std::vector<std::string> lawBehaviours{lawBehaviour(experimentSizes[0]), lawBehaviour(experimentSizes[1])};
    return {Group::Random, program.role,
            {lawBehaviours[0], lawBehaviours[1], "E: the summary from the printed heights",
             "E measures with the program's own height"},
            [deadline, command = program.command, role = program.role, runs = budget.experimentRuns, texts, lines,
             behaviours = lawBehaviours] {
                Dialogue d(command, lines.letterPrompt);
                std::string output;
                ExperimentTimes times;
                bool answered = d.answer("", 1, deadline);
                // The sizes take turns, so that a busy spell of the machine
                // slows both alike rather than one size alone.
                for (int i = 0; i < runs && answered; ++i) {
                    for (std::size_t k = 0; k < 2 && answered; ++k) {
                        answered = d.answer("e " + std::to_string(experimentSizes[k]) + "\n", 1, deadline);
                        output += d.reply();
                        times.cpu[k].push_back(d.cpuSeconds());
                        times.wall[k].push_back(d.seconds());
                    }
                }
                if (!answered) {
                    return std::vector<Judgement>(4, Judgement{false, "E did not end within " +
                                                                      duration(deadline.count() / 1e3) + d.ended(), ""});
                }
                const std::vector<Experiment> experiments = experimentsIn(output, lines);
                std::vector<Judgement> judgements{lawOf(experiments, 100, runs), lawOf(experiments, 1000, runs),
                                              summaries(experiments, role, texts), ownHeightVerdict(times, role)};
                // Its time means nothing when E did not print what it measured.
                for (std::size_t k = 0; k < 2; ++k) {
                    if (!printedAll(experiments, experimentSizes[k], runs)) {
                        judgements[3] = restsOn(behaviours[k]);
                        break;
                    }
                }
                return judgements;
            },
            false, slow ? 7.0 * budget.experimentRuns : 1};
}

// Heights of E with n = 20, twice in one run, then once in a run started
// 1.1 s after the first ended: a program seeded once from the clock gives
// different heights each time (two equal runs of E's heights by chance:
// never seen).
Check seedCheck(const Program& program, const Budget& budget, const ExperimentTexts& lines) {
    const auto deadline = budget.deadline(std::chrono::seconds(20));
    return {Group::Random, program.role, {"seeded once from the clock: heights differ within a run and across runs"},
            [deadline, command = program.command, lines] {
                const auto heightsOf = [&](const std::string& typed) {
                    std::vector<std::vector<int>> all;
                    const Transcript run = transcriptOf(command, typed, deadline, 16 << 20);
                    for (const Experiment& e : experimentsIn(run.output, lines)) {
                        all.push_back(e.heights);
                    }
                    return all;
                };
                // After the first run's end, which its seeding preceded, however
                // slowly the machine started it.
                const auto first = heightsOf("e 20\ne 20\nq\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
                const auto second = heightsOf("e 20\nq\n");
                if (first.size() != 2 || second.size() != 1) {
                    return std::vector<Judgement>{{false, "E with n = 20 did not print its trees", ""}};
                }
                if (first[0] == first[1]) {
                    return std::vector<Judgement>{{false, "two E's in one run printed the same " + treesText +
                                                            " heights: the source is seeded again for each", ""}};
                }
                if (first[0] == second[0]) {
                    return std::vector<Judgement>{{false, "a run started 1.1 s after another ended printed the same " +
                                                            treesText + " heights: the seed does not come from the clock",
                                                 ""}};
                }
                return std::vector<Judgement>{{true, "two E's in one run and a run 1.1 s after it: three sets of heights",
                                             ""}};
            },
            false, 1.2};
}

}  // namespace

std::vector<Check> randomChecks(const SessionTable& table, const Program& program, const Budget& budget) {
    const ExperimentTexts lines = experimentTexts(table, program.role);
    const std::string role(nameOf(program.role));
    return {experimentCheck(program, budget, summaryTexts(table, program.role), lines), timeTestCheck(program, budget),
            smallTimeTestCheck(program, budget, table.text(role, "displayHeader"), table.text(role, "letterPrompt")),
            seedCheck(program, budget, lines)};
}

}  // namespace check

