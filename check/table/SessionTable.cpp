/*
 * Reads a table of named texts, sessions and robustness cases, and turns its texts into the exact
 * bytes one program is to be given or to write. The source passes through three stages: Lexer cuts
 * it into tokens, SessionTableParser builds trees of Parts from them, and Expansion walks a tree
 * into bytes whenever a text is asked for. Names are looked up only in that last stage, so a text
 * may use a name defined further down, and one tree can give different bytes for each program.
 * Expansion also notes where free spans and the open mark fall, from which the sessions get their
 * required length. What the table does wrong is thrown as a TableError.
 */
#include "check/table/SessionTable.h"

#include <cctype>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using Part = SessionTable::Part;
using Parts = SessionTable::Parts;

// A Bytes token holds its string with the quotes gone and the escapes already decoded. The kind
// must therefore be tested along with the value: a quoted "(" has the same value as the symbol.
struct Token {
    enum class Kind { Word, Number, Bytes, Symbol, End };
    Kind kind = Kind::End;
    std::string value;
    int line = 0;
    bool opensStatement = false;  // the first token of a line not indented
};

// Splits the table into tokens; a statement begins at a line's first column.
class Lexer {
public:
    // `where` serves only as the prefix of error messages, as in where:12: what.
    Lexer(std::string text, std::string where) : text_(std::move(text)), where_(std::move(where)) {}

    // The list ends with an End token that also opens a statement. The parser can thus always look
    // at a current token, and the last statement ends by the same test as the others.
    std::vector<Token> tokens() {
        std::vector<Token> out;
        while (skipBlanks()) {
            out.push_back(next());
        }
        out.push_back({Token::Kind::End, "", line_, true});
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw TableError(where_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Skips blanks, line breaks and comments; false at the end.
    bool skipBlanks() {
        // A line that is blank or holds only a comment gives no token, so it can stand between the
        // indented lines of a statement without ending it. A '#' inside quotes never gets here,
        // since quoted() takes the whole string.
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                // Set for every line break, so that next() can tell a token in the first column by
                // comparing positions.
                lineStart_ = ++at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '#') {
                // Stops on the line break, not past it, so that the next turn of the loop counts
                // the line. A comment on an unterminated last line runs to the end of the text.
                at_ = std::min(text_.find('\n', at_), text_.size());
            } else {
                return true;
            }
        }
        return false;
    }

    // Expects at_ on a character that skipBlanks() stopped at. Whether the token opens a statement
    // is settled first, before at_ moves on.
    Token next() {
        Token t{Token::Kind::Symbol, "", line_, at_ == lineStart_};
        const char c = text_[at_];
        if (c == '"') {
            t.kind = Token::Kind::Bytes;
            t.value = quoted();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Kind::Word;
            t.value = run([](char k) { return std::isalnum(static_cast<unsigned char>(k)) || k == '_'; });
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = Token::Kind::Number;
            // Digits only, with no sign or point, so "1..3" comes out as the number 1, the symbol
            // ".." and the number 3.
            t.value = run([](char k) { return std::isdigit(static_cast<unsigned char>(k)) != 0; });
        } else if (text_.compare(at_, 2, "..") == 0) {
            // Two characters make one symbol here; a single '.' matches no case and is refused
            // below.
            t.value = "..";
            at_ += 2;
        } else if (std::string_view("=(),*[]").find(c) != std::string_view::npos) {
            t.value = std::string(1, c);
            ++at_;
        } else {
            fail(std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    // Takes the longest stretch that `accept` allows and leaves at_ just behind it. The callers
    // have already tested the first character, so the result is not empty.
    template <class Accept>
    std::string run(Accept accept) {
        const std::size_t from = at_;
        while (at_ < text_.size() && accept(text_[at_])) {
            ++at_;
        }
        return text_.substr(from, at_ - from);
    }

    // A quoted string with its escapes: \n \t \r \0 \\ \" and \xHH.
    std::string quoted() {
        std::string bytes;
        // The loop starts past the opening quote. An escaped quote does not end the string,
        // because escape() has moved past it before the condition looks again.
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            if (text_[at_] == '\n') {
                // Refusing line breaks here makes an unclosed quote show up on its own line, and
                // keeps line_ right without counting inside strings.
                fail("a line break inside quotes");
            }
            bytes += text_[at_] == '\\' ? escape() : text_[at_];
        }
        if (at_ == text_.size()) {
            fail("quotes not closed");
        }
        ++at_;
        return bytes;
    }

    // Called with at_ on the backslash, and leaves it on the escape's last character, as the loop
    // in quoted() then steps once more. A backslash at the very end of the text reads as a zero
    // character and falls to the default case.
    char escape() {
        const char c = ++at_ < text_.size() ? text_[at_] : '\0';
        switch (c) {
            case 'n': return '\n';
            case 't': return '\t';
            case 'r': return '\r';
            // Just this one digit belongs to the escape: \012 is a zero byte followed by the
            // characters 1 and 2, not an octal number.
            case '0': return '\0';
            case '\\': return '\\';
            case '"': return '"';
            case 'x': {
                const std::string hex = text_.substr(at_ + 1, 2);
                // Checked before std::stoi, which would also accept a sign or leading blanks, and
                // which reports bad text with an exception of its own instead of a TableError.
                if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                    fail("\\x needs two hexadecimal digits");
                }
                // For \x41, at_ goes from the x to the 1, and 'A' is returned.
                at_ += 2;
                return static_cast<char>(std::stoi(hex, nullptr, 16));
            }
            default: fail(std::string("unknown escape \\") + c);
        }
    }

    std::string text_;
    std::string where_;
    std::size_t at_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace

// Reads the statements: definitions, sections, sessions.
class SessionTableParser {
public:
    // The tokens must end with the End token, as Lexer::tokens() leaves them: peek() reads
    // tokens_[at_] without a check.
    SessionTableParser(std::vector<Token> tokens, std::string where)
        : tokens_(std::move(tokens)), where_(std::move(where)) {}

    // Each turn takes one statement, told by its first word, and demands that the statement was
    // used up. The words session, robust, kept, open, input and output are tested before
    // definitions, so no definition can begin with them.
    void statements(std::vector<std::string>& programs,
                    std::map<std::string, std::map<std::string, SessionTable::Definition, std::less<>>,
                             std::less<>>& sections,
                    std::vector<SessionTable::Session>& sessions) {
        std::string section;
        // The shared section exists from the start, and definitions above the first section
        // heading go into it.
        sections[section];
        while (peek().kind != Token::Kind::End) {
            if (!peek().opensStatement) {
                fail(peek(), "a statement must start at the beginning of its line");
            }
            const Token first = take();
            if (first.value == "[") {
                section = expect(Token::Kind::Word, "a program's name").value;
                expectSymbol("]");
                if (section == "both") {
                    // The heading [both] returns to the shared section, which is stored under the
                    // empty name and is not listed among the programs.
                    section.clear();
                } else if (!sections.contains(section)) {
                    programs.push_back(section);
                }
                // Creates the section even if nothing is defined in it. A heading that comes again
                // then continues the same section and does not list the program twice.
                sections[section];
            } else if (first.kind == Token::Kind::Word && first.value == "session") {
                sessions.push_back({expect(Token::Kind::Bytes, "the session's name in quotes").value, {}, {}, {},
                                    false, false, false, first.line});
            } else if (first.kind == Token::Kind::Word && first.value == "robust") {
                SessionTable::Session r;
                r.name = expect(Token::Kind::Bytes, "the case's name in quotes").value;
                r.robust = true;
                r.line = first.line;
                sessions.push_back(std::move(r));
            } else if (first.kind == Token::Kind::Word && first.value == "kept") {
                // Only the latest entry counts: a kept line belongs to the case above it, and a
                // session started in between takes that place.
                if (sessions.empty() || !sessions.back().robust) {
                    fail(first, "kept outside a robustness case");
                }
                sessionPart(first, sessions);
            } else if (first.kind == Token::Kind::Word && first.value == "open") {
                openChoices(first, sessions);
            } else if (first.kind == Token::Kind::Word && (first.value == "input" || first.value == "output")) {
                sessionPart(first, sessions);
            } else if (first.kind == Token::Kind::Word) {
                definition(first, sections[section]);
            } else {
                fail(first, "a definition, a section or a session was expected");
            }
            endOfStatement();
        }
    }

private:
    const Token& peek() const { return tokens_[at_]; }
    // The end token is never passed.
    Token take() {
        const Token t = tokens_[at_];
        if (at_ + 1 < tokens_.size()) {
            ++at_;
        }
        return t;
    }
    // A statement lasts until a token in the first column, so it may run over any number of
    // indented lines. A ')' put in the first column would already belong to the next statement.
    bool atStatementEnd() const { return peek().opensStatement; }

    [[noreturn]] void fail(const Token& at, const std::string& what) const {
        throw TableError(where_ + ":" + std::to_string(at.line) + ": " + what);
    }

    // Never takes a token from the next statement: a definition cut short is reported here even
    // when the following line begins with a token of the right kind.
    Token expect(Token::Kind kind, const char* what) {
        if (atStatementEnd() || peek().kind != kind) {
            fail(peek(), std::string(what) + " was expected");
        }
        return take();
    }

    void expectSymbol(const char* symbol) {
        if (atStatementEnd() || peek().kind != Token::Kind::Symbol || peek().value != symbol) {
            fail(peek(), std::string("'") + symbol + "' was expected");
        }
        take();
    }

    bool nextIs(const char* symbol) const {
        return !atStatementEnd() && peek().kind == Token::Kind::Symbol && peek().value == symbol;
    }

    // Catches what text() stopped at but nobody took, such as a stray ')' or ',' after an input.
    void endOfStatement() {
        if (!atStatementEnd()) {
            fail(peek(), "the statement goes on unexpectedly");
        }
    }

    // Fills one side of the latest session. For a robustness case the kept text goes into the
    // output's place, which is where robustCases() reads it.
    void sessionPart(const Token& first, std::vector<SessionTable::Session>& sessions) {
        if (sessions.empty()) {
            fail(first, first.value + " before any session");
        }
        SessionTable::Session& s = sessions.back();
        const bool input = first.value == "input";
        if (s.robust && first.value == "output") {
            fail(first, "a robustness case has no output, but what is kept");
        }
        // A flag of its own, since an empty text is allowed: the word input with nothing after it
        // still counts as given, which an empty list of parts could not show.
        bool& has = input ? s.hasInput : s.hasOutput;
        if (has) {
            fail(first, "the session \"" + s.name + "\" has its " + first.value + " already");
        }
        has = true;
        (input ? s.input : s.output) = text();
    }

    // open "CHOICE", "CHOICE": the choices left open that the session meets.
    void openChoices(const Token& first, std::vector<SessionTable::Session>& sessions) {
        if (sessions.empty()) {
            fail(first, "open before any session");
        }
        SessionTable::Session& s = sessions.back();
        if (!s.open.empty()) {
            fail(first, "the session \"" + s.name + "\" names its open choices already");
        }
        for (;;) {
            s.open.push_back(expect(Token::Kind::Bytes, "a choice left open, in quotes").value);
            if (!nextIs(",")) {
                break;
            }
            take();
        }
    }

    // The parentheses are optional, but once opened they need at least one parameter name.
    void definition(const Token& name, std::map<std::string, SessionTable::Definition, std::less<>>& section) {
        SessionTable::Definition d;
        d.line = name.line;
        if (nextIs("(")) {
            take();
            for (;;) {
                d.parameters.push_back(expect(Token::Kind::Word, "a parameter's name").value);
                if (!nextIs(",")) {
                    break;
                }
                take();
            }
            expectSymbol(")");
        }
        expectSymbol("=");
        d.parts = text();
        // Twice within one section is an error. The same name in a program's section and in the
        // shared one is allowed, and the program's own then wins in Expansion::definition().
        if (!section.emplace(name.value, std::move(d)).second) {
            fail(name, "'" + name.value + "' is defined twice");
        }
    }

    // Parts up to the end of the statement, a ')' or a ','.
    Parts text() {
        Parts parts;
        // The ')' or ',' is left for the caller, which knows whether it closes a group, parts two
        // arguments or is out of place. An empty text is a valid result.
        while (!atStatementEnd() && !nextIs(")") && !nextIs(",")) {
            parts.push_back(part());
        }
        return parts;
    }

    // Reads one part, calling itself or text() for what is nested. The words for, ours and open
    // have their own meaning here and are not looked up as names.
    Part part() {
        const Token t = take();
        Part p;
        p.line = t.line;
        if (t.kind == Token::Kind::Bytes) {
            p.value = t.value;
        } else if (t.kind == Token::Kind::Number) {
            p.kind = Part::Kind::Repeat;
            p.to = number(t);
            expectSymbol("*");
            // The count applies to the one part that follows: 2 * "a" "b" gives aab, while 2 *
            // ("a" "b") gives abab. Counts can be nested, so 2 * 3 * "a" gives six letters.
            p.body.push_back(part());
        } else if (t.kind == Token::Kind::Symbol && t.value == "(") {
            p.kind = Part::Kind::Group;
            p.body = text();
            expectSymbol(")");
        } else if (t.kind == Token::Kind::Word && t.value == "for") {
            counted(p);
        } else if (t.kind == Token::Kind::Word && t.value == "ours") {
            p.kind = Part::Kind::Free;
            expectSymbol("(");
            p.value = expect(Token::Kind::Bytes, "the choice's name in quotes").value;
            expectSymbol(",");
            p.body = text();
            expectSymbol(")");
        } else if (t.kind == Token::Kind::Word && t.value == "open") {
            p.kind = Part::Kind::OpenMark;
        } else if (t.kind == Token::Kind::Word) {
            p.kind = Part::Kind::Name;
            p.value = t.value;
            arguments(p);
        } else {
            fail(t, "'" + t.value + "' cannot start a part of a text");
        }
        return p;
    }

    // for NAME in FROM..TO (TEXT)
    void counted(Part& p) {
        p.kind = Part::Kind::Count;
        p.value = expect(Token::Kind::Word, "the counter's name").value;
        const Token in = expect(Token::Kind::Word, "'in'");
        if (in.value != "in") {
            fail(in, "'in' was expected");
        }
        p.from = number(expect(Token::Kind::Number, "the first count"));
        expectSymbol("..");
        p.to = number(expect(Token::Kind::Number, "the last count"));
        expectSymbol("(");
        p.body = text();
        expectSymbol(")");
    }

    // Blanks do not count between a name and its '(', so a group right after a name is read as the
    // name's arguments. Empty parentheses pass one empty argument, not none; a text without
    // parameters is used by its name alone.
    void arguments(Part& p) {
        if (!nextIs("(")) {
            return;
        }
        take();
        for (;;) {
            p.arguments.push_back(text());
            if (!nextIs(",")) {
                break;
            }
            take();
        }
        expectSymbol(")");
    }

    // Twelve digits at most, leading zeros included, which keeps std::stoll and the counting loops
    // far from overflow.
    long long number(const Token& t) const {
        if (t.value.size() > 12) {
            fail(t, "the number " + t.value + " is too large");
        }
        return std::stoll(t.value);
    }

    std::vector<Token> tokens_;
    std::string where_;
    std::size_t at_ = 0;
};

// Expands texts for one program: its own definitions first, then the shared.
class SessionTable::Expansion {
public:
    // Keeps a reference to the table and a view of the program's name, so both must outlive this
    // object.
    Expansion(const SessionTable& table, std::string_view program) : table_(table), program_(program) {}

    using Bindings = std::map<std::string, std::string, std::less<>>;

    // Where the free lines and the open mark fell in an expanded text.
    struct Marks {
        // Offsets count from the start of the text that the call to of() returns.
        std::vector<TableSession::Free> free;
        std::optional<std::size_t> open;
    };

    // Marks inside a text's arguments are not followed: there the text is
    // only bytes.
    std::string of(const Parts& parts, const Bindings& bound = {}, Marks* marks = nullptr) {
        std::string out;
        // Calls nest, for repeated bodies and for arguments, so the caller's marks are put back
        // afterwards. Without that, marks would be lost for the rest of a text once one argument
        // had been expanded.
        Marks* const outer = marks_;
        marks_ = marks;
        append(parts, bound, out);
        marks_ = outer;
        return out;
    }

private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw TableError(table_.where_ + ":" + std::to_string(line) + ": " + what);
    }

    void append(const Parts& parts, const Bindings& bound, std::string& out) {
        for (const Part& p : parts) {
            appendPart(p, bound, out);
        }
    }

    // Groups, counts and names write straight into the same `out`, so out.size() is the true
    // offset for their marks. A repeated body is built apart and its marks have to be shifted.
    void appendPart(const Part& p, const Bindings& bound, std::string& out) {
        switch (p.kind) {
            case Part::Kind::Bytes: out += p.value; return;
            case Part::Kind::Group: append(p.body, bound, out); return;
            case Part::Kind::Repeat: {
                Marks inner;
                // Expanded once and copied, which works because nothing in the body changes
                // between copies. It is expanded even for a count of 0, so an undefined name in it
                // is still reported.
                const std::string once = of(p.body, bound, marks_ != nullptr ? &inner : nullptr);
                for (long long i = 0; i < p.to; ++i) {
                    // Must come before the copy is added, while out.size() is still where it
                    // begins. If the body is "ab" ours("c", "d") and `out` holds 10 bytes, three
                    // copies put free spans of length 1 at 12, 15 and 18.
                    mark(inner, out.size());
                    out += once;
                }
                return;
            }
            case Part::Kind::Free: {
                const std::size_t from = out.size();
                append(p.body, bound, out);
                if (marks_ != nullptr) {
                    // Searches only what this part has added, since earlier lines of `out` do hold
                    // line breaks. The check is made only where marks are collected.
                    if (out.find('\n', from) != std::string::npos) {
                        fail(p.line, "ours(...) holds a line break");
                    }
                    marks_->free.push_back({from, out.size() - from, p.value});
                }
                return;
            }
            case Part::Kind::OpenMark:
                // The first mark reached wins; later ones change nothing, since all bytes after
                // the first are left open already.
                if (marks_ != nullptr && !marks_->open) {
                    marks_->open = out.size();
                }
                return;
            case Part::Kind::Count: {
                // A copy, so that the counter hides an outer binding of the same name only within
                // this body. A range whose first number is above its last adds nothing.
                Bindings inner = bound;
                for (long long i = p.from; i <= p.to; ++i) {
                    inner[p.value] = std::to_string(i);
                    append(p.body, inner, out);
                }
                return;
            }
            case Part::Kind::Name: appendName(p, bound, out); return;
        }
    }

    // Marks of a repeated body, shifted to where this copy starts.
    void mark(const Marks& inner, std::size_t at) {
        if (marks_ == nullptr) {
            return;
        }
        for (const TableSession::Free& f : inner.free) {
            marks_->free.push_back({at + f.offset, f.length, f.choice});
        }
        // When the repeated body holds the open mark, this keeps it at the first copy.
        if (inner.open && !marks_->open) {
            marks_->open = at + *inner.open;
        }
    }

    // A parameter or counter comes before a definition of the same name, but only when used
    // without arguments, as a binding is finished text and takes none.
    void appendName(const Part& p, const Bindings& bound, std::string& out) {
        if (const auto b = bound.find(p.value); b != bound.end() && p.arguments.empty()) {
            out += b->second;
            return;
        }
        const Definition* d = definition(p.value);
        if (d == nullptr) {
            fail(p.line, "'" + p.value + "' is not defined for the " + std::string(program_) + " program");
        }
        if (d->parameters.size() != p.arguments.size()) {
            fail(p.line, "'" + p.value + "' takes " + std::to_string(d->parameters.size()) + " arguments");
        }
        // Counts the names open at once, not all those used: it goes down again after each, so a
        // long text does not reach the limit. With a = b and b = a, the 65th nested name stops the
        // recursion before the stack runs out.
        if (++depth_ > 64) {
            fail(p.line, "'" + p.value + "' refers to itself");
        }
        Bindings inner;
        for (std::size_t i = 0; i < d->parameters.size(); ++i) {
            // Arguments are expanded with the caller's bindings, but the definition's body sees
            // only its own parameters. A counter of the calling text must therefore be passed on
            // as an argument if the body needs it.
            inner[d->parameters[i]] = of(p.arguments[i], bound);
        }
        append(d->parts, inner, out);
        --depth_;
    }

public:
    const Definition* definition(std::string_view name) const {
        // The order decides: the program's own section is searched first and hides a shared text
        // of the same name. A program without a section finds just the shared texts.
        for (const std::string_view section : {program_, std::string_view()}) {
            const auto s = table_.sections_.find(section);
            if (s == table_.sections_.end()) {
                continue;
            }
            if (const auto d = s->second.find(name); d != s->second.end()) {
                return &d->second;
            }
        }
        return nullptr;
    }

private:
    const SessionTable& table_;
    std::string_view program_;
    int depth_ = 0;
    Marks* marks_ = nullptr;
};

// Checks the form of the whole table, but does not look up names or count arguments; those errors
// come when a text using them is expanded.
SessionTable SessionTable::read(std::istream& in, const std::string& where) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SessionTable table;
    table.where_ = where;
    SessionTableParser(Lexer(text, where).tokens(), where)
        .statements(table.programs_, table.sections_, table.sessions_);
    // Done after parsing, since a session's input and output may come in either order and its last
    // line is not known before the next entry. A robustness case may do without its kept text,
    // which then expands to nothing.
    for (const Session& s : table.sessions_) {
        if (!s.hasInput || (!s.hasOutput && !s.robust)) {
            throw TableError(where + ":" + std::to_string(s.line) + ": the session \"" + s.name +
                             "\" needs an input and an output");
        }
    }
    return table;
}

// Opened in binary so that the bytes reach the lexer unchanged; it skips a carriage return before
// a line break itself.
SessionTable SessionTable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw TableError("cannot read the session table " + path);
    }
    return read(in, path);
}

// Wraps the name in a Part and expands that, so the text comes out just as if another text had
// used it. The check before it gives a missing name, or one with parameters, a message of its own.
std::string SessionTable::text(std::string_view program, std::string_view name) const {
    Expansion expand(*this, program);
    const Definition* d = expand.definition(name);
    if (d == nullptr || !d->parameters.empty()) {
        throw TableError(where_ + ": no text '" + std::string(name) + "' without parameters for the " +
                         std::string(program) + " program");
    }
    Part p;
    p.kind = Part::Kind::Name;
    p.value = std::string(name);
    return expand.of({p});
}

std::vector<TableSession> SessionTable::sessions(std::string_view program) const {
    std::vector<TableSession> out;
    Expansion expand(*this, program);
    for (const Session& s : sessions_) {
        if (s.robust) {
            continue;
        }
        Expansion::Marks marks;
        // The braces evaluate their items from left to right, so the output is expanded, and
        // `marks` filled, before marks.free is moved out. The 0 holds the place of `required`,
        // which needs the finished output.
        TableSession t{s.name, expand.of(s.input), expand.of(s.output, {}, &marks), s.open, 0, std::move(marks.free)};
        if (marks.open && s.open.empty()) {
            throw TableError(where_ + ":" + std::to_string(s.line) + ": the session \"" + s.name +
                             "\" marks where its bytes are left open, but names no choice left open");
        }
        // With 40 bytes of output and the open mark at 25, the first 25 are required; without a
        // mark all 40 are.
        t.required = marks.open.value_or(t.output.size());
        // Spans that start at or after the open mark say nothing more, as everything there is open
        // anyway.
        std::erase_if(t.free, [&](const TableSession::Free& f) { return f.offset >= t.required; });
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<RobustCase> SessionTable::robustCases(std::string_view program) const {
    std::vector<RobustCase> out;
    Expansion expand(*this, program);
    for (const Session& s : sessions_) {
        if (s.robust) {
            // No marks are asked for, so ours(...) counts here as its plain text and an open mark
            // adds nothing.
            out.push_back({s.name, expand.of(s.input), expand.of(s.output)});
        }
    }
    return out;
}
