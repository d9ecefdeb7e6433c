#pragma once

#include <map>
#include <string>
#include <vector>

// The session table as written, before any text is expanded: the
// definitions of each section and the sessions, each part as it stands.
// The parser (Parser.h) makes it; the expansion (Expansion.h) reads it.

namespace sessions {

// One part of a text: bytes, a named text (with arguments), a repetition, a
// group, a numbered repetition, a line any text may stand for (ours in its
// body) or the mark after which the bytes are left open.
struct Part;
using Parts = std::vector<Part>;

struct Part {
    enum class Kind { Bytes, Name, Repeat, Group, Count, Free, OpenMark };
    Kind kind = Kind::Bytes;
    std::string value;  // Bytes: the bytes; Name: the name; Count: the variable; Free: the choice
    std::vector<Parts> arguments;  // Name
    Parts body;  // Repeat, Group, Count, Free
    long long from = 0, to = 0;  // Repeat: `to` times; Count: from..to
    int line = 0;
};

struct Definition {
    std::vector<std::string> parameters;
    Parts parts;
};

// A session or a robustness case as written.
struct WrittenSession {
    std::string name;
    Parts input, output;  // a robustness case: its output is what must still be listed
    std::vector<std::string> open;
    bool hasInput = false, hasOutput = false;
    bool robust = false;
    int line = 0;
};

// Definitions by name.
using Section = std::map<std::string, Definition, std::less<>>;

struct Syntax {
    std::string where;  // the source, for messages
    // Definitions by section ("" for the texts both programs share).
    std::map<std::string, Section, std::less<>> sections;
    std::vector<WrittenSession> sessions;
};

}  // namespace sessions
