#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "check/checks/Checks.h"
#include "check/checks/Experiments.h"
#include "check/math/RandomDateLaw.h"
#include "check/math/Summaries.h"
#include "study/math/GoodnessOfFit.h"
#include "study/math/HeightLaw.h"

namespace {

constexpr long long experimentSizes[] = {100, 1000};
// Below this p-value the heights are not of the law: with four tests a
// run, a correct program fails about once in 250,000 runs.
constexpr double lawRefused = 1e-6;

std::string withDecimals(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Why a run cannot be read for these checks, or nothing; its exit status
// is the fixed sessions' concern.
std::optional<std::string> unfinished(const Transcript& run) {
    if (run.stopped == Transcript::Stop::Deadline) {
        return "no end within the deadline";
    }
    if (run.stopped == Transcript::Stop::TooMuchOutput) {
        return "still writing past " + grouped(static_cast<long long>(run.output.size())) + " bytes";
    }
    if (run.status >= Process::signalled) {
        return describeStatus(run.status);
    }
    return std::nullopt;
}

// The heights of the experiments with size n against the law at n.
Outcome lawOf(const std::vector<Experiment>& experiments, long long n, int runs) {
    static const HeightLawTable laws = exactHeightLawTable({std::begin(experimentSizes), std::end(experimentSizes)});
    std::vector<std::int64_t> counts;
    int complete = 0;
    double sum = 0;
    for (const Experiment& e : experiments) {
        if (e.n != n || !e.numbered || e.heights.size() != 200) {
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
                           std::to_string(n) + " printed 200 trees numbered 0 to 199", ""};
    }
    const HeightLaw& law = *laws.at(n);
    const auto fit = chiSquareTest(counts, law.mass);
    const std::string figures = grouped(200LL * runs) + " heights, mean " + withDecimals(sum / (200.0 * runs), 2) +
                                " (the law's " + withDecimals(static_cast<double>(law.moments.mean), 2) + ")";
    if (!fit) {
        return {false, figures + ": too few cells for a test", ""};
    }
    char test[96];
    std::snprintf(test, sizeof test, ", chi-square %.1f on %d degrees of freedom, p = %.2g", fit->chiSquare,
                  fit->degreesOfFreedom, fit->pValue);
    return {fit->pValue >= lawRefused, figures + test, ""};
}

// The summary lines after an experiment's last height, against the figures
// worked out from its heights; empty when they agree.
std::string summaryMismatch(const Experiment& e, Role role) {
    const bool fast = role == Role::Fast;
    static const std::string labels[] = {"Average Height: ", "Standard Deviation: ",
                                         "Percentage within 2 standard deviations of the average height: ",
                                         "Percentage within 3 standard deviations of the average height: "};
    const std::size_t first = fast ? 0 : 21;
    if (e.after.size() < first + 4) {
        return "the summary has " + std::to_string(e.after.size()) + " lines";
    }
    if (!fast) {
        for (std::size_t i = 0; i < 20; ++i) {
            if (e.after[i] != std::to_string(e.heights[i])) {
                return "line " + std::to_string(i + 1) + " of the summary is \"" + e.after[i] + "\", height #" +
                       std::to_string(i) + " being " + std::to_string(e.heights[i]);
            }
        }
        if (e.after[20] != "Some statistics of 20 trees of 1000 nodes: ") {
            return "line 21 of the summary is \"" + e.after[20] + "\"";
        }
    }
    const std::vector<Figure> due = fast ? fastSummary(e.heights) : slowSummary({e.heights.data(), 20});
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

Outcome summaries(const std::vector<Experiment>& experiments, Role role) {
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        const Experiment& e = experiments[i];
        const std::string mismatch = e.heights.size() == 200 ? summaryMismatch(e, role) : "it printed " +
                                                                   std::to_string(e.heights.size()) + " heights";
        if (!mismatch.empty()) {
            return {false, "E run " + std::to_string(i + 1) + " (n = " + std::to_string(e.n) + "): " + mismatch, ""};
        }
    }
    return {true, std::to_string(experiments.size()) + " summaries agree with their heights to the printed digits",
            ""};
}

Check experimentCheck(const Program& program, const Budget& budget) {
    std::string typed;
    for (const long long n : experimentSizes) {
        for (int i = 0; i < budget.experimentRuns; ++i) {
            typed += "e " + std::to_string(n) + "\n";
        }
    }
    typed += "q\n";
    const bool slow = program.role == Role::Slow;
    // The slow height takes some 7 s an E of 1000 dates natively.
    const auto deadline = budget.deadline(std::chrono::seconds(slow ? 60 + 40 * budget.experimentRuns : 60));
    return {Group::Random, program.role,
            {"E: 200 heights of n = 100 by the exact law", "E: 200 heights of n = 1000 by the exact law",
             "E: the summary from the printed heights"},
            [typed, deadline, command = program.command, role = program.role, runs = budget.experimentRuns] {
                const Transcript run = transcriptOf(command, typed, deadline, 256 << 20);
                if (const auto why = unfinished(run)) {
                    return std::vector<Outcome>(3, Outcome{false, *why, ""});
                }
                const std::vector<Experiment> experiments = experimentsIn(run.output);
                return std::vector<Outcome>{lawOf(experiments, 100, runs), lawOf(experiments, 1000, runs),
                                            summaries(experiments, role)};
            },
            false, slow ? 7.0 * budget.experimentRuns : 1};
}

struct Listed {
    long long year, month, day;
};

// The dates D listed: the lines that hold a date and nothing else, but for
// the blank that starts every line after the first.
std::vector<Listed> listedDates(const std::string& output) {
    std::vector<Listed> dates;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        Listed d{};
        char s1 = 0, s2 = 0;
        std::istringstream in(line);
        if (in >> d.month >> s1 >> d.day >> s2 >> d.year && s1 == '/' && s2 == '/' && in.peek() == EOF &&
            line.find_first_not_of(' ') <= 1) {
            dates.push_back(d);
        }
    }
    return dates;
}

Outcome timeTestVerdict(const std::vector<Listed>& dates, int count) {
    // Dates lost to repeats in the first batch and to removals that hit.
    const double lost = 1.5 * count * static_cast<double>(count) * coincidence();
    const double most = lost + 6 * std::sqrt(lost) + 6;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const Listed& d = dates[i];
        const std::string shown = std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
        if (d.year == 99999) {
            return {false, "5/5/99999, typed before T, is still listed: T kept the tree it found", ""};
        }
        if (!isRandomDate(d.year, d.month, d.day)) {
            return {false, shown + " is listed, which randomize cannot make", ""};
        }
        const Listed& p = i > 0 ? dates[i - 1] : d;
        if (i > 0 && std::tie(p.year, p.month, p.day) >= std::tie(d.year, d.month, d.day)) {
            return {false, "date " + grouped(static_cast<long long>(i + 1)) + ", " + shown + ", follows " +
                               std::to_string(p.month) + "/" + std::to_string(p.day) + "/" +
                               std::to_string(p.year) + ": not ascending",
                    ""};
        }
    }
    const auto missing = static_cast<double>(count) - static_cast<double>(dates.size());
    const std::string figures = grouped(static_cast<long long>(dates.size())) + " dates of a batch of " +
                                grouped(count) + " (about " + withDecimals(lost, 0) + " fewer expected)";
    if (missing < 0 || missing > most) {
        return {false, figures, ""};
    }
    return {true, figures + ", ascending, each one randomize can make, 5/5/99999 gone", ""};
}

Check timeTestCheck(const Program& program, const Budget& budget) {
    const int count = budget.timeTestCount;
    const std::string typed = "i 5 5 99999\nt " + std::to_string(count) + "\nd\nq\n";
    const auto deadline = budget.deadline(std::chrono::seconds(60));
    return {Group::Random, program.role, {"T then D: random dates, ascending, the old tree gone"},
            [typed, count, deadline, command = program.command] {
                const Transcript run = transcriptOf(command, typed, deadline, 64 << 20);
                if (const auto why = unfinished(run)) {
                    return std::vector<Outcome>{{false, *why, ""}};
                }
                return std::vector<Outcome>{timeTestVerdict(listedDates(run.output), count)};
            },
            false, 0.2};
}

}  // namespace

std::vector<Check> randomChecks(const SessionTable&, const Program& program, const Budget& budget) {
    return {experimentCheck(program, budget), timeTestCheck(program, budget)};
}
