#include <memory>

#include "check/checks/Checks.h"
#include "check/run/Difference.h"

namespace {

// A session's verdict: the status and the bytes, with the first
// difference shown; a run that had to be stopped says why.
Outcome verdictOf(const TableSession& session, const Transcript& run, const Budget& budget) {
    const std::string difference = differenceOf(run.output, session.output);
    if (run.stopped == Transcript::Stop::Deadline) {
        return {false, "no end within " + duration(budget.deadline(std::chrono::seconds(20)).count() / 1e3) +
                           " after " + grouped(static_cast<long long>(run.output.size())) + " bytes",
                difference};
    }
    if (run.stopped == Transcript::Stop::TooMuchOutput) {
        return {false, "still writing past " + grouped(static_cast<long long>(run.output.size())) + " bytes, " +
                           grouped(static_cast<long long>(session.output.size())) + " being due",
                difference};
    }
    if (!difference.empty()) {
        const std::size_t firstLine = difference.find('\n');
        const std::string status = run.status == 1 ? "" : ", " + describeStatus(run.status);
        return {false, difference.substr(0, firstLine) + status, difference.substr(firstLine + 1)};
    }
    if (run.status != 1) {
        return {false, describeStatus(run.status) + ", 1 is due", ""};
    }
    return {true, grouped(static_cast<long long>(run.output.size())) + " bytes, exit status 1", ""};
}

}  // namespace

std::vector<Check> fixedChecks(const SessionTable& table, const Program& program, const Budget& budget) {
    std::vector<Check> checks;
    for (TableSession& s : table.sessions(nameOf(program.role))) {
        auto session = std::make_shared<const TableSession>(std::move(s));
        const double seconds = static_cast<double>(session->input.size() + session->output.size()) / 50e6;
        checks.push_back({Group::Fixed, program.role, {session->name},
                          [session, command = program.command, budget] {
                              // A program that loops is stopped well past what is due.
                              const std::size_t limit = 2 * session->output.size() + (1 << 20);
                              const Transcript run = transcriptOf(command, session->input,
                                                                  budget.deadline(std::chrono::seconds(20)), limit);
                              return std::vector<Outcome>{verdictOf(*session, run, budget)};
                          },
                          false, seconds});
    }
    return checks;
}
