#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sessions/table/Syntax.h"
#include "sessions/table/TableSession.h"

// The table's texts expanded to bytes for one program: its own definitions
// before the shared ones, each named text with its arguments, repetitions
// and counts. Throws TableError on a name without a definition, a wrong
// number of arguments, a text that refers to itself, or a free line that
// holds a line break.

namespace sessions {

class Expansion {
public:
    Expansion(const Syntax& syntax, std::string_view program) : syntax_(syntax), program_(program) {}

    using Bindings = std::map<std::string, std::string, std::less<>>;

    // Where the free lines and the open mark fell in an expanded text.
    struct Marks {
        std::vector<TableSession::Free> free;
        std::optional<std::size_t> open;
    };

    // The bytes of `parts`, `bound` naming the parameters' values; with
    // `marks`, where the free lines and the open mark fall. Marks inside a
    // text's arguments are not followed: there the text is only bytes.
    std::string of(const Parts& parts, const Bindings& bound = {}, Marks* marks = nullptr);

    // The program's own definition of `name`, else the shared one; null
    // when there is none.
    const Definition* definition(std::string_view name) const;

private:
    [[noreturn]] void fail(int line, const std::string& what) const;
    void append(const Parts& parts, const Bindings& bound, std::string& out);
    void appendPart(const Part& p, const Bindings& bound, std::string& out);
    void appendRepeat(const Part& p, const Bindings& bound, std::string& out);
    void appendFree(const Part& p, const Bindings& bound, std::string& out);
    void appendCount(const Part& p, const Bindings& bound, std::string& out);
    void appendName(const Part& p, const Bindings& bound, std::string& out);
    void mark(const Marks& inner, std::size_t at);

    const Syntax& syntax_;
    std::string_view program_;
    int depth_ = 0;
    Marks* marks_ = nullptr;
};

}  // namespace sessions
