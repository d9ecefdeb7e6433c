/*
 * Turns the lexer's tokens into a Syntax by recursive descent with one token of lookahead. The
 * statement loop takes a statement's first token and picks a handler by it; texts go through
 * text() and part(), which call each other for nested parts. Where a statement ends is known only
 * from the next token's opensStatement flag. The handlers share the section in force, which
 * receives definitions, and the last session, which receives its parts and choices. Names are
 * stored without being looked up, and the first error ends the parse with an exception.
 */
#include "sessions/table/Parser.h"

#include <utility>
#include <vector>

#include "sessions/table/Lexer.h"

namespace sessions {
namespace {

class Parser {
public:
    Parser(std::vector<Token> tokens, const std::string& where) : tokens_(std::move(tokens)) {
        syntax_.where = where;
        syntax_.sections[section_];
    }

    Syntax statements() && {
        while (peek().kind != Token::Kind::End) {
            // Can fail only on the table's very first token: after that, endOfStatement() has
            // already made sure that the next token opens a statement.
            if (!peek().opensStatement) {
                fail(peek(), "a statement must start at the beginning of its line");
            }
            statement(take());
            endOfStatement();
        }
        // Checked only once all statements are read, because a session's input and output are
        // separate statements in either order. A robustness case may do without kept, but not
        // without input.
        for (const WrittenSession& s : syntax_.sessions) {
            if (!s.hasInput || (!s.hasOutput && !s.robust)) {
                fail(s.line, "the session \"" + s.name + "\" needs an input and an output");
            }
        }
        return std::move(syntax_);
    }

private:
    void statement(const Token& first) {
        const bool word = first.kind == Token::Kind::Word;
        if (first.value == "[") {
            section();
        } else if (word && (first.value == "session" || first.value == "robust")) {
            newSession(first);
        } else if (word && first.value == "kept") {
            kept(first);
        } else if (word && first.value == "open") {
            openChoices(first);
        } else if (word && (first.value == "input" || first.value == "output")) {
            sessionPart(first);
        } else if (word) {
            definition(first);
        } else {
            fail(first, "a definition, a section or a session was expected");
        }
    }

    // [NAME]: the texts that follow are NAME's own; [both]: shared.
    void section() {
        section_ = expect(Token::Kind::Word, "a program's name").value;
        expectSymbol("]");
        if (section_ == "both") {
            section_.clear();
        }
        syntax_.sections[section_];
    }

    // session "NAME" or robust "NAME".
    void newSession(const Token& first) {
        WrittenSession s;
        s.robust = first.value == "robust";
        s.name = expect(Token::Kind::Bytes, s.robust ? "the case's name in quotes" : "the session's name in quotes").value;
        s.line = first.line;
        syntax_.sessions.push_back(std::move(s));
    }

    // The session that input, output, kept and open statements belong to: the last one begun. The
    // reference holds only until newSession() appends another.
    WrittenSession& current(const Token& first) {
        if (syntax_.sessions.empty()) {
            fail(first, first.value + " before any session");
        }
        return syntax_.sessions.back();
    }

    void kept(const Token& first) {
        // Needed here because sessionPart() files any word but input as output, so kept would
        // otherwise pass for an ordinary session's output.
        if (syntax_.sessions.empty() || !syntax_.sessions.back().robust) {
            fail(first, "kept outside a robustness case");
        }
        sessionPart(first);
    }

    // input, output or kept (a robustness case's output).
    void sessionPart(const Token& first) {
        WrittenSession& s = current(first);
        const bool input = first.value == "input";
        if (s.robust && first.value == "output") {
            fail(first, "a robustness case has no output, but what is kept");
        }
        // Flags, not emptiness, record what was given: input with nothing after it is a valid
        // empty text, and a second input still fails.
        bool& has = input ? s.hasInput : s.hasOutput;
        if (has) {
            fail(first, "the session \"" + s.name + "\" has its " + first.value + " already");
        }
        has = true;
        (input ? s.input : s.output) = text();
    }

    // open "CHOICE", "CHOICE": the choices left open that the session meets.
    void openChoices(const Token& first) {
        WrittenSession& s = current(first);
        if (!s.open.empty()) {
            fail(first, "the session \"" + s.name + "\" names its open choices already");
        }
        do {
            s.open.push_back(expect(Token::Kind::Bytes, "a choice left open, in quotes").value);
        } while (skipped(","));
    }

    // NAME = TEXT or NAME(A, B) = TEXT.
    void definition(const Token& name) {
        Definition d;
        if (skipped("(")) {
            do {
                d.parameters.push_back(expect(Token::Kind::Word, "a parameter's name").value);
            } while (skipped(","));
            expectSymbol(")");
        }
        expectSymbol("=");
        d.parts = text();
        // emplace leaves an existing entry alone and reports it, so a repeat fails within one
        // section, while the same name may stand in several sections.
        if (!syntax_.sections[section_].emplace(name.value, std::move(d)).second) {
            fail(name, "'" + name.value + "' is defined twice");
        }
    }

    // Parts up to the end of the statement, a ')' or a ','.
    Parts text() {
        Parts parts;
        // The ')' or ',' is left for the caller: lists go on at a comma, groups demand their ')',
        // and a stray one at the top level makes endOfStatement() fail.
        while (!atStatementEnd() && !nextIs(")") && !nextIs(",")) {
            parts.push_back(part());
        }
        return parts;
    }

    Part part() {
        const Token t = take();
        Part p;
        p.line = t.line;
        const bool word = t.kind == Token::Kind::Word;
        if (t.kind == Token::Kind::Bytes) {
            p.value = t.value;
        } else if (t.kind == Token::Kind::Number) {
            repeated(p, t);
        } else if (t.kind == Token::Kind::Symbol && t.value == "(") {
            p.kind = Part::Kind::Group;
            p.body = text();
            expectSymbol(")");
        } else if (word && t.value == "for") {
            counted(p);
        } else if (word && t.value == "ours") {
            ours(p);
        } else if (word && t.value == "open") {
            p.kind = Part::Kind::OpenMark;
        } else if (word) {
            p.kind = Part::Kind::Name;
            p.value = t.value;
            arguments(p);
        } else {
            fail(t, "'" + t.value + "' cannot start a part of a text");
        }
        return p;
    }

    // N * PART
    void repeated(Part& p, const Token& count) {
        p.kind = Part::Kind::Repeat;
        p.to = number(count);
        expectSymbol("*");
        // Takes a single part, so 3 * "a" "b" repeats only "a" and a longer run needs parentheses;
        // 2 * 3 * "a" nests, a Repeat of 2 holding a Repeat of 3.
        p.body.push_back(part());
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

    // ours("CHOICE", TEXT)
    void ours(Part& p) {
        p.kind = Part::Kind::Free;
        expectSymbol("(");
        p.value = expect(Token::Kind::Bytes, "the choice's name in quotes").value;
        expectSymbol(",");
        p.body = text();
        expectSymbol(")");
    }

    // A named text's arguments, if any: (TEXT, TEXT).
    void arguments(Part& p) {
        // A '(' right after a name is read as its argument list, not as a group: A ("x") passes
        // one argument.
        if (!skipped("(")) {
            return;
        }
        // text() may return no parts, so A() passes one empty argument and A(, "x") passes two;
        // definition(), by contrast, refuses empty parentheses.
        do {
            p.arguments.push_back(text());
        } while (skipped(","));
        expectSymbol(")");
    }

    long long number(const Token& t) const {
        // Twelve characters keep the value at 999999999999 or below, well inside long long, so
        // stoll cannot throw its own out_of_range in place of a TableError with the line.
        if (t.value.size() > 12) {
            fail(t, "the number " + t.value + " is too large");
        }
        return std::stoll(t.value);
    }

    const Token& peek() const { return tokens_[at_]; }
    // The end token is never passed.
    Token take() {
        const Token t = tokens_[at_];
        if (at_ + 1 < tokens_.size()) {
            ++at_;
        }
        return t;
    }
    // The End token must carry the flag as well: without it the last statement would not count as
    // ended.
    bool atStatementEnd() const { return peek().opensStatement; }

    [[noreturn]] void fail(int line, const std::string& what) const {
        throw TableError(syntax_.where + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const Token& at, const std::string& what) const { fail(at.line, what); }

    Token expect(Token::Kind kind, const char* what) {
        if (atStatementEnd() || peek().kind != kind) {
            fail(peek(), std::string(what) + " was expected");
        }
        return take();
    }

    void expectSymbol(const char* symbol) {
        if (!skipped(symbol)) {
            fail(peek(), std::string("'") + symbol + "' was expected");
        }
    }

    bool nextIs(const char* symbol) const {
        // The kind is compared too, so a quoted ")" in a text is bytes and closes nothing.
        return !atStatementEnd() && peek().kind == Token::Kind::Symbol && peek().value == symbol;
    }

    // Takes `symbol` when it comes next.
    bool skipped(const char* symbol) {
        if (!nextIs(symbol)) {
            return false;
        }
        take();
        return true;
    }

    void endOfStatement() {
        if (!atStatementEnd()) {
            fail(peek(), "the statement goes on unexpectedly");
        }
    }

    // Must end with an End token: statements() stops only there, and take() stays on the last
    // token so that peek() keeps in range.
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    Syntax syntax_;
    std::string section_;
};

}  // namespace

Syntax parseTable(std::string_view text, const std::string& where) {
    return Parser(tokensOf(text, where), where).statements();
}

}  // namespace sessions
