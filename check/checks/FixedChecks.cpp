#include <algorithm>
#include <memory>

#include "check/checks/Checks.h"
#include "check/checks/Required.h"
#include "sessions/run/Difference.h"

namespace check {
namespace {

// A run that had to be stopped, with the difference so far.
std::optional<Judgement> stoppedRun(const Transcript& run, const std::string& detail) {
    if (const auto why = check::stoppedRun(run)) {
        return Judgement{false, *why, detail};
    }
    return std::nullopt;
}

// The first difference as a verdict: its line as evidence, the lines
// around it and what was typed there as detail.
Judgement differing(const std::string& difference, const std::string& also, const TableSession& session,
                  std::string_view actual, std::string_view expected, const Prompts& prompts) {
    const std::size_t firstLine = difference.find('\n');
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).second - expected.begin());
    return {false, difference.substr(0, firstLine) + also, difference.substr(firstLine + 1), {},
            typedAround(session.input, expected, at, prompts)};
}

// What a program did past the required bytes, in a few words that do not
// depend on the session (for the notes), and its size.
std::string handling(std::string_view after, const Transcript& run, const TableSession& session) {
    const std::string_view ours = std::string_view(session.output).substr(session.required);
    std::string what = run.ending;
    if (after.empty()) {
        return what.append(", nothing more written");
    }
    if (after == ours) {
        return what.append(", then as ours");
    }
    return what.append(", then \"").append(glimpse(after, 30)).append("\"");
}

std::string quotedGlimpse(std::string_view text) {
    std::string q = "\"";
    return q.append(glimpse(text, 60)).append("\"");
}

std::string joined(const std::vector<std::string>& choices) {
    std::string s;
    for (const std::string& c : choices) {
        s += (s.empty() ? "" : ", then ") + c;
    }
    return s;
}

// Every byte as our programs write it, exit status 1.
Judgement exactVerdict(const TableSession& session, const Transcript& run, const Prompts& prompts) {
    const std::string difference = differenceOf(run.output, session.output);
    if (auto stopped = stoppedRun(run, difference)) {
        return *stopped;
    }
    if (!difference.empty()) {
        return differing(difference, run.status == 1 ? "" : ", " + run.ending, session, run.output,
                         session.output, prompts);
    }
    if (run.status != 1) {
        return {false, run.ending + ", 1 is due", ""};
    }
    return {true, grouped(static_cast<long long>(run.output.size())) + " bytes, exit status 1", ""};
}

// The required bytes, any text in the free lines; without a choice left
// open nothing else and status 1, with one whatever comes after, as a note.
Judgement requiredVerdict(const TableSession& session, const Transcript& run, const Prompts& prompts) {
    const RequiredMatch m = matchRequired(run.output, session);
    const bool whole = session.open.empty();
    const std::string_view shown = whole || !m.met ? std::string_view(run.output)
                                                   : std::string_view(run.output).substr(0, m.end);
    const std::string difference = m.met && (!whole || m.end == run.output.size())
                                       ? "" : differenceOf(shown, m.expected);
    if (auto stopped = stoppedRun(run, difference)) {
        return *stopped;
    }
    if (!difference.empty()) {
        return differing(difference, whole && run.status != 1 ? ", " + run.ending : "", session, shown,
                         m.expected, prompts);
    }
    if (whole && run.status != 1) {
        return {false, run.ending + ", 1 is due", ""};
    }
    Judgement o{true, grouped(static_cast<long long>(m.end)) + " bytes as required", ""};
    for (const RequiredMatch::Seen& s : m.seen) {
        o.notes.emplace_back(s.choice, s.ours ? "as ours" : quotedGlimpse(s.text));
    }
    if (whole) {
        o.evidence += ", exit status 1";
    } else {
        const std::string what = handling(std::string_view(run.output).substr(m.end), run, session);
        o.evidence.append("; left open: ").append(what).append(" (").append(grouped(static_cast<long long>(run.output.size() - m.end))).append(" bytes)");
        o.notes.emplace_back(joined(session.open), what);
    }
    return o;
}

}  // namespace

std::vector<Check> fixedChecks(const SessionTable& table, const Program& program, const Budget& budget) {
    std::vector<Check> checks;
    const std::string role(nameOf(program.role));
    const auto text = [&](const char* name) { return table.text(role, name); };
    const Prompts prompts{text("letterPrompt"),
                          {text("monthPrompt"), text("dayPrompt"), text("yearPrompt"), text("askN"), text("countPrompt")}};
    for (TableSession& s : table.sessions(role)) {
        auto session = std::make_shared<const TableSession>(std::move(s));
        const double seconds = static_cast<double>(session->input.size() + session->output.size()) / 50e6;
        checks.push_back({Group::Fixed, program.role, {session->name},
                          [session, command = program.command, budget, prompts] {
                              // A program that loops is stopped well past what is due;
                              // one may answer each byte typed with a prompt again.
                              const std::size_t limit =
                                  2 * session->output.size() + (1 << 20) + 64 * session->input.size();
                              const Transcript run = transcriptOf(command, session->input,
                                                                  budget.deadline(std::chrono::seconds(20)), limit);
                              return std::vector<Judgement>{budget.exact ? exactVerdict(*session, run, prompts)
                                                                       : requiredVerdict(*session, run, prompts)};
                          },
                          false, seconds});
    }
    return checks;
}

}  // namespace check
