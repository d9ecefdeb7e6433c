#pragma once

#include <string>
#include <string_view>

#include "sessions/table/Syntax.h"

// Reads the session table's statements (its form is described at the top
// of sessions.txt): the definitions of each section, and the sessions with
// their input, output, open choices or what a robustness case keeps.
// Throws TableError, with the line, on a form the table does not allow.

namespace sessions {

// `where` names the source in messages.
Syntax parseTable(std::string_view text, const std::string& where);

}  // namespace sessions
