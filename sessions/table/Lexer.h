#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sessions/table/TableError.h"

// The session table's text as tokens: words, numbers, quoted bytes (their
// escapes resolved) and symbols, each with its line. Throws TableError on
// a character or an escape the table does not allow.

namespace sessions {

struct Token {
    enum class Kind { Word, Number, Bytes, Symbol, End };
    Kind kind = Kind::End;
    std::string value;
    int line = 0;
    bool opensStatement = false;  // the first token of a line not indented
};

// Every token of `text`, ending with one of kind End; `where` names the
// source in messages.
std::vector<Token> tokensOf(std::string_view text, const std::string& where);

}  // namespace sessions
