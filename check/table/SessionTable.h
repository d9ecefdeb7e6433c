#pragma once

#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The scripted sessions of the two programs, read from their table (a text
// file, sessions.txt, whose first lines describe its form): for each
// program, named texts and the sessions built from them, each session what
// is typed and every byte our program writes, ending with status 1. A
// session also says which of its bytes every implementation must write
// and which are our choice where the choice is left open.

// A table that cannot be read: the file and line, and what is wrong there.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TableSession {
    std::string name;
    std::string input;
    std::string output;  // every byte our program writes
    // The choices left open that the session meets; none: every byte of
    // the output and exit status 1 are required.
    std::vector<std::string> open;
    // The output's first `required` bytes are required (all of them when
    // there is no `open` mark); past them, and after the end of input,
    // whatever is written is a choice left open.
    std::size_t required = 0;
    // Spans of the required bytes where any text without a line break may
    // stand, each with the choice it is.
    struct Free {
        std::size_t offset, length;  // our text's, in `output`
        std::string choice;
    };
    std::vector<Free> free;
};

// A robustness case: what is typed; when `kept` is not empty, the dialogue
// is then driven back to the menu and D must still list `kept`, else the
// input ends there and the run must end.
struct RobustCase {
    std::string name;
    std::string input;
    std::string kept;
};

class SessionTable {
public:
    // Throws TableError on a form the table does not allow; `where` names the
    // source in messages.
    static SessionTable read(std::istream& in, const std::string& where);
    static SessionTable load(const std::string& path);

    // The programs with texts of their own, in the table's order.
    const std::vector<std::string>& programs() const { return programs_; }
    // A text without parameters as `program` sees it; throws TableError
    // when there is none.
    std::string text(std::string_view program, std::string_view name) const;
    // Every session with `program`'s texts, in the table's order.
    std::vector<TableSession> sessions(std::string_view program) const;
    // Every robustness case with `program`'s texts, in the table's order.
    std::vector<RobustCase> robustCases(std::string_view program) const;

    struct Part;
    using Parts = std::vector<Part>;
    struct Definition {
        std::vector<std::string> parameters;
        Parts parts;
        int line = 0;
    };
    struct Session {
        std::string name;
        Parts input, output;
        std::vector<std::string> open;
        bool hasInput = false, hasOutput = false;
        bool robust = false;  // a robustness case: its output is what must still be listed
        int line = 0;
    };

private:
    class Expansion;

    std::string where_;
    std::vector<std::string> programs_;
    // Definitions by section ("" for the texts both programs share), then name.
    std::map<std::string, std::map<std::string, Definition, std::less<>>, std::less<>> sections_;
    std::vector<Session> sessions_;
};

// One part of a text: bytes, a named text (with arguments), a repetition, a
// group, a numbered repetition, a line any text may stand for (ours in its
// body) or the mark after which the bytes are left open.
struct SessionTable::Part {
    enum class Kind { Bytes, Name, Repeat, Group, Count, Free, OpenMark };
    Kind kind = Kind::Bytes;
    std::string value;  // Bytes: the bytes; Name: the name; Count: the variable; Free: the choice
    std::vector<Parts> arguments;  // Name
    Parts body;  // Repeat, Group, Count, Free
    long long from = 0, to = 0;  // Repeat: `to` times; Count: from..to
    int line = 0;
};
