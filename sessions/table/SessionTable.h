#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sessions/table/Syntax.h"
#include "sessions/table/TableError.h"
#include "sessions/table/TableSession.h"

// The scripted sessions of the two programs, read from their table (a text
// file, sessions.txt, whose first lines describe its form): for each
// program, named texts and the sessions built from them, each session what
// is typed and every byte our program writes, ending with status 1. A
// session also says which of its bytes every implementation must write
// and which are our choice where the choice is left open.

namespace sessions {

class SessionTable {
public:
    // Throws TableError on a form the table does not allow; `where` names the
    // source in messages.
    static SessionTable read(std::istream& in, const std::string& where);
    static SessionTable load(const std::string& path);

    // A text without parameters as `program` sees it; throws TableError
    // when there is none.
    std::string text(std::string_view program, std::string_view name) const;
    // Every session with `program`'s texts, in the table's order.
    std::vector<TableSession> sessions(std::string_view program) const;
    // Every robustness case with `program`'s texts, in the table's order.
    std::vector<RobustCase> robustCases(std::string_view program) const;

private:
    explicit SessionTable(Syntax syntax) : syntax_(std::move(syntax)) {}

    Syntax syntax_;
};

}  // namespace sessions
