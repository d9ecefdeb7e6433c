/*
 * Cuts the table's text into tokens in one forward pass. Blanks and comments are skipped, then the
 * first character of what follows decides the token's kind and how far it reaches. The position is
 * shared by all the steps, each leaving it where the next one begins. Lines are counted only while
 * skipping blanks, which suffices because no token may hold a raw line break.
 */
#include "sessions/table/Lexer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sessions {
namespace {

// Splits the table into tokens; a statement begins at a line's first column.
class Lexer {
public:
    Lexer(std::string text, std::string where) : text_(std::move(text)), where_(std::move(where)) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        while (skipBlanks()) {
            out.push_back(next());
        }
        // Marked as opening a statement, so a reader that goes on to the next statement's start
        // stops here too.
        out.push_back({Token::Kind::End, "", line_, true});
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw TableError(where_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Skips blanks, line breaks and comments; false at the end.
    bool skipBlanks() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                // Remembers the first column's offset: in "a\n b" the second line starts at 2 and
                // b stands at 3, so b opens no statement.
                lineStart_ = ++at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '#') {
                // Stops on the line break, not after it, so that the next round counts the line. A
                // comment on the last line ends with the text.
                at_ = std::min(text_.find('\n', at_), text_.size());
            } else {
                return true;
            }
        }
        return false;
    }

    Token next() {
        // Line and column are taken before the position moves. The caller has made sure that a
        // character is there.
        Token t{Token::Kind::Symbol, "", line_, at_ == lineStart_};
        const char c = text_[at_];
        if (c == '"') {
            t.kind = Token::Kind::Bytes;
            // Handles both quotes, so an empty string still gives a token.
            t.value = quoted();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Kind::Word;
            // The casts here are needed because the character tests are undefined for negative
            // char values.
            t.value = run([](char k) { return std::isalnum(static_cast<unsigned char>(k)) || k == '_'; });
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = Token::Kind::Number;
            // Takes digits only, so "1..3" becomes 1, ".." and 3. A single dot matches no branch
            // and fails.
            t.value = run([](char k) { return std::isdigit(static_cast<unsigned char>(k)) != 0; });
        } else if (text_.compare(at_, 2, "..") == 0) {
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
        // Starts past the opening quote. An escape leaves the position on its last character, and
        // the loop's own step moves beyond it.
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            if (text_[at_] == '\n') {
                fail("a line break inside quotes");
            }
            bytes += text_[at_] == '\\' ? escape() : text_[at_];
        }
        // The loop ended without a closing quote; otherwise the position is on that quote and is
        // moved past it.
        if (at_ == text_.size()) {
            fail("quotes not closed");
        }
        ++at_;
        return bytes;
    }

    char escape() {
        // A backslash at the very end of the text yields a null character, which matches no case
        // and fails as an unknown escape.
        const char c = ++at_ < text_.size() ? text_[at_] : '\0';
        switch (c) {
            case 'n': return '\n';
            case 't': return '\t';
            case 'r': return '\r';
            case '0': return '\0';
            case '\\': return '\\';
            case '"': return '"';
            case 'x': {
                // Near the end of the text substr returns fewer than two characters, so the size
                // is tested before the digits are looked at.
                const std::string hex = text_.substr(at_ + 1, 2);
                if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                    fail("\\x needs two hexadecimal digits");
                }
                // Moves from the x to the second digit: \x41 gives the one byte 0x41.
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

std::vector<Token> tokensOf(std::string_view text, const std::string& where) {
    return Lexer(std::string(text), where).tokens();
}

}  // namespace sessions
