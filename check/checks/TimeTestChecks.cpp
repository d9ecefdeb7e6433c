#include "check/checks/TimeTestChecks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "check/checks/RandomVerdicts.h"
#include "check/math/RandomDateLaw.h"

namespace check {
namespace {

struct Listed {
    long long year, month, day;
};

std::string shownDate(const Listed& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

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

// Every date one randomize can make, strictly ascending, the date typed
// before T gone.
Judgement listingVerdict(const std::vector<Listed>& dates) {
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const Listed& d = dates[i];
        if (d.year == 99999) {
            return {false, "5/5/99999, typed before T, is still listed: T kept the tree it found", ""};
        }
        if (!isRandomDate(d.year, d.month, d.day)) {
            return {false, shownDate(d) + " is listed, which randomize cannot make", ""};
        }
        const Listed& p = i > 0 ? dates[i - 1] : d;
        if (i > 0 && std::tie(p.year, p.month, p.day) >= std::tie(d.year, d.month, d.day)) {
            return {false, "date " + grouped(static_cast<long long>(i + 1)) + ", " + shownDate(d) + ", follows " +
                               shownDate(p) + (p.year == d.year && p.month == d.month && p.day == d.day
                                                   ? ": listed twice" : ": not ascending"),
                    ""};
        }
    }
    return {true, grouped(static_cast<long long>(dates.size())) +
                      " dates, ascending, each one randomize can make, 5/5/99999 gone", ""};
}

// A count against its expected value, refused beyond six standard
// deviations (a false alarm in some 500 million runs).
Judgement countVerdict(const std::string& what, double seen, double expected, double variance,
                     const std::string& fault) {
    const double sd = std::sqrt(variance);
    const bool holds = std::abs(seen - expected) <= 6 * sd;
    return {holds, what + ": " + grouped(std::llround(seen)) + " listed, " + grouped(std::llround(expected)) + " ± " +
                       grouped(std::llround(sd)) + " expected" + (holds ? "" : fault), ""};
}

// A chi-square test of the listed dates' cells against the law's.
Judgement cellsVerdict(const std::string& what, const std::vector<std::int64_t>& counts, const Cells& cells) {
    const CellsFit fit = cellsFit(counts, cells);
    return fitVerdict(what + ":", study::GoodnessOfFit{fit.chiSquare, fit.degreesOfFreedom, fit.pValue});
}

// A cell no correct program leaves empty but by the rarest chance (year 0
// or year 32767, some 14 dates expected).
std::optional<Judgement> emptyYear(const std::vector<std::int64_t>& years, std::size_t year, const ListedLaw& law) {
    if (years[year] > 0) {
        return std::nullopt;
    }
    const double due = law.byYear.expected[year];
    return Judgement{false, "no date of year " + std::to_string(year) + " listed, " + withDecimals(due, 1) +
                              " expected (a false alarm once in " + withDecimals(std::exp(due) / 1e6, 1) +
                              " million runs)", ""};
}

// The extreme cells of randomize's law, each a test of its own: the top
// year, December, and the 31st of each long month, where a draw taken
// modulo one too few never lands.
Judgement extremesVerdict(const std::vector<std::int64_t>& years, const std::vector<std::int64_t>& months,
                        const std::vector<std::int64_t>& days, const ListedLaw& law) {
    if (const auto empty = emptyYear(years, 32767, law)) {
        return *empty;
    }
    const Judgement december = countVerdict("December", static_cast<double>(months[11]), law.byMonth.expected[11],
                                          law.byMonth.variance[11], "");
    if (!december.holds) {
        return december;
    }
    std::string days31;
    for (const int month : {1, 3, 5, 7, 8, 10, 12}) {
        const std::size_t cell = dayCell(month, 31);
        const Judgement o = countVerdict("the 31st of month " + std::to_string(month), static_cast<double>(days[cell]),
                                       law.byDay.expected[cell], law.byDay.variance[cell], "");
        if (!o.holds) {
            return o;
        }
        days31 += (days31.empty() ? "" : ", ") + grouped(days[cell]);
    }
    return {true, "year 32767: " + grouped(years[32767]) + " listed; " + december.evidence +
                      "; the 31st of each long month: " + days31 + " listed, " +
                      grouped(std::llround(law.byDay.expected[dayCell(1, 31)])) + " expected each", ""};
}

// The dates T leaves, held to randomize's law: how many, by year (year 0
// among them), by month, by day of each month (29 February at its rate),
// and the extreme cells. The law's rows rest on the count: with the count
// wrong, the dates are not T's.
std::vector<Judgement> lawVerdicts(const std::vector<Listed>& dates, int count, const std::string& countBehaviour) {
    static const ListedLaw law = listedLaw(count);
    std::vector<std::int64_t> years(law.byYear.expected.size()), months(12), days(law.byDay.expected.size());
    double leapDays = 0;
    for (const Listed& d : dates) {
        if (!isRandomDate(d.year, d.month, d.day)) {
            continue;
        }
        ++years[static_cast<std::size_t>(d.year)];
        ++months[static_cast<std::size_t>(d.month - 1)];
        ++days[dayCell(d.month, d.day)];
        leapDays += d.month == 2 && d.day == 29 ? 1 : 0;
    }
    Judgement batches = countVerdict("after T's insertions less its removals that hit",
                                   static_cast<double>(dates.size()), law.total, law.variance,
                                   ": T's removals are not as they must be (skipped, or removing more than their date)");
    if (!batches.holds) {
        return {batches, restsOn(countBehaviour), restsOn(countBehaviour), restsOn(countBehaviour)};
    }
    Judgement byYear = emptyYear(years, 0, law).value_or(cellsVerdict("years 0 to 32767", years, law.byYear));
    Judgement byMonth = cellsVerdict("months", months, law.byMonth);
    Judgement byDay = cellsVerdict("days of each month", days, law.byDay);
    const Judgement leap = countVerdict("29 February", leapDays, law.leapDays, law.leapDays, "");
    if (byDay.holds && !leap.holds) {
        byDay = leap;
    } else {
        byDay.evidence += "; " + leap.evidence;
    }
    return {batches, byYear, {byMonth.holds && byDay.holds, byMonth.evidence + "; " + byDay.evidence, ""},
            extremesVerdict(years, months, days, law)};
}

}  // namespace

Check timeTestCheck(const Program& program, const Budget& budget) {
    const int count = budget.timeTestCount;
    const std::string typed = "i 5 5 99999\nt " + std::to_string(count) + "\nd\nq\n";
    const auto deadline = budget.deadline(std::chrono::seconds(60));
    const std::vector<std::string> behaviours{
        "T then D: random dates, ascending, the old tree gone",
        "T's two batches: as many listed as insertions less removals leave",
        "randomize's years: 0 to 32767, year 0 among them, uniform",
        "randomize's months and days by their law, 29 February in leap years",
        "randomize's extreme cells: year 32767, December, the 31st of each long month"};
    return {Group::Random, program.role, behaviours,
            [typed, count, deadline, command = program.command, behaviours] {
                const Transcript run = transcriptOf(command, typed, deadline, 256 << 20);
                if (const auto why = stoppedRun(run)) {
                    return std::vector<Judgement>(behaviours.size(), Judgement{false, *why, ""});
                }
                const std::vector<Listed> dates = listedDates(run.output);
                const Judgement listing = listingVerdict(dates);
                if (!listing.holds) {
                    std::vector<Judgement> judgements(behaviours.size(), restsOn(behaviours[0]));
                    judgements[0] = listing;
                    return judgements;
                }
                std::vector<Judgement> judgements{listing};
                for (Judgement& o : lawVerdicts(dates, count, behaviours[1])) {
                    judgements.push_back(std::move(o));
                }
                return judgements;
            },
            false, 2.0 * count / 500'000};
}

// T of small counts, each then listed by D: exactly that many dates, but
// for the chance of a date drawn twice or removed (one less, some 2 in
// 100,000 runs at 10), so that one date too many or too few cannot hide in
// the large T's noise.
Check smallTimeTestCheck(const Program& program, const Budget& budget, std::string displayHeader,
                         std::string letterPrompt) {
    const auto deadline = budget.deadline(std::chrono::seconds(20));
    return {Group::Random, program.role, {"T of 1, 2 and 10, then D: that many dates"},
            [deadline, command = program.command, displayHeader, letterPrompt] {
                const int counts[] = {1, 2, 10};
                const Transcript run = transcriptOf(command, "t 1\nd\nt 2\nd\nt 10\nd\nq\n", deadline, 1 << 20);
                if (const auto why = stoppedRun(run)) {
                    return std::vector<Judgement>{{false, *why, ""}};
                }
                std::size_t at = 0;
                std::string seen;
                for (const int count : counts) {
                    at = run.output.find(displayHeader, at);
                    if (at == std::string::npos) {
                        return std::vector<Judgement>{{false, "no listing after T of " + std::to_string(count), ""}};
                    }
                    const std::size_t end = std::min(run.output.find(letterPrompt, at), run.output.size());
                    const auto listed = static_cast<long long>(listedDates(run.output.substr(at, end - at)).size());
                    if (listed != count && listed != count - 1) {
                        return std::vector<Judgement>{{false, "T of " + std::to_string(count) + ": " + grouped(listed) +
                                                                " listed, " + std::to_string(count) + " due", ""}};
                    }
                    seen += (seen.empty() ? "" : ", ") + grouped(listed);
                    at = end;
                }
                return std::vector<Judgement>{{true, "T of 1, 2 and 10: " + seen + " listed", ""}};
            },
            false, 0.1};
}

}  // namespace check
