/*
 * Supplies the tests with both programs' expected texts and scripted sessions, all from one table
 * loaded on first use. The texts are built once per program and kept for the whole run, so the
 * pointers to them stored in each Session stay valid.
 */
#include "Sessions.h"

#include "sessions/table/SessionTable.h"

namespace {

const sessions::SessionTable& table() {
    static const sessions::SessionTable sessions = sessions::SessionTable::load(SESSION_TABLE);
    return sessions;
}

Expected textsOf(const char* program, const Variant* variant, const char* path) {
    const auto text = [&](const char* name) { return table().text(program, name); };
    // The values fill Expected by position, so their order must follow its members; two swapped
    // strings would still compile.
    return {variant, path,
            text("menu"), text("ask"), text("dater"), text("heightIntro"), text("heightOutro"),
            text("clear"), text("displayHeader"), text("banner"), text("timeTestHeader"), text("countPrompt")};
}

}  // namespace

const Expected& fastTexts() {
    static const Expected texts = textsOf("fast", &fastVariant, FAST_SAMPLE);
    return texts;
}

const Expected& slowTexts() {
    static const Expected texts = textsOf("slow", &slowVariant, SLOW_SAMPLE);
    return texts;
}

std::vector<Session> deterministicSessions() {
    std::vector<Session> all;
    // This order puts the fast program's sessions first in the result.
    const std::pair<const char*, const Expected*> programs[] = {{"fast", &fastTexts()}, {"slow", &slowTexts()}};
    for (const auto& [program, texts] : programs) {
        for (sessions::TableSession& s : table().sessions(program)) {
            all.push_back({std::move(s.name), texts, std::move(s.input), std::move(s.output)});
        }
    }
    return all;
}
