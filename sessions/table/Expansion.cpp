/*
 * Expands parsed parts into bytes by recursion: each part either adds to the output string or
 * expands its body or a named definition into it. Offsets of free lines and of the open mark are
 * recorded through marks_ as the string grows, so they hold only for the string being built. Where
 * a piece is built in a string of its own, marks_ is switched for that time and its marks are
 * shifted afterwards or not taken at all.
 */
#include "sessions/table/Expansion.h"

#include "sessions/table/TableError.h"

namespace sessions {

std::string Expansion::of(const Parts& parts, const Bindings& bound, Marks* marks) {
    std::string out;
    // Nested calls come from repeats and arguments; their offsets count from a fresh string and
    // would be wrong in the outer marks.
    Marks* const outer = marks_;
    marks_ = marks;
    append(parts, bound, out);
    marks_ = outer;
    return out;
}

const Definition* Expansion::definition(std::string_view name) const {
    for (const std::string_view section : {program_, std::string_view()}) {
        const auto s = syntax_.sections.find(section);
        if (s == syntax_.sections.end()) {
            // A section that is absent is passed over, not an error.
            continue;
        }
        if (const auto d = s->second.find(name); d != s->second.end()) {
            return &d->second;
        }
    }
    return nullptr;
}

void Expansion::fail(int line, const std::string& what) const {
    throw TableError(syntax_.where + ":" + std::to_string(line) + ": " + what);
}

void Expansion::append(const Parts& parts, const Bindings& bound, std::string& out) {
    for (const Part& p : parts) {
        appendPart(p, bound, out);
    }
}

void Expansion::appendPart(const Part& p, const Bindings& bound, std::string& out) {
    switch (p.kind) {
        case Part::Kind::Bytes: out += p.value; return;
        case Part::Kind::Group: append(p.body, bound, out); return;
        case Part::Kind::Repeat: appendRepeat(p, bound, out); return;
        case Part::Kind::Free: appendFree(p, bound, out); return;
        case Part::Kind::OpenMark:
            // The first open mark reached wins; later ones are ignored.
            if (marks_ != nullptr && !marks_->open) {
                marks_->open = out.size();
            }
            return;
        case Part::Kind::Count: appendCount(p, bound, out); return;
        case Part::Kind::Name: appendName(p, bound, out); return;
    }
}

// The body expanded once, then copied with its marks shifted to each copy.
void Expansion::appendRepeat(const Part& p, const Bindings& bound, std::string& out) {
    Marks inner;
    // The body is expanded even for a count of 0, so its errors still show. With "ab" repeated 3
    // times from offset 10, a free line at 1 is recorded at 11, 13 and 15, but an open mark at 1
    // only at 11.
    const std::string once = of(p.body, bound, marks_ != nullptr ? &inner : nullptr);
    for (long long i = 0; i < p.to; ++i) {
        mark(inner, out.size());
        out += once;
    }
}

void Expansion::appendFree(const Part& p, const Bindings& bound, std::string& out) {
    const std::size_t from = out.size();
    append(p.body, bound, out);
    if (marks_ != nullptr) {
        // Searches from where this body began, so earlier line breaks do not count. Without marks
        // the check is not made.
        if (out.find('\n', from) != std::string::npos) {
            fail(p.line, "ours(...) holds a line break");
        }
        marks_->free.push_back({from, out.size() - from, p.value});
    }
}

void Expansion::appendCount(const Part& p, const Bindings& bound, std::string& out) {
    // A copy, so the counter hides an outer binding of the same name and is gone afterwards. Both
    // ends are included: 1 to 3 expands the body with "1", "2" and "3", and a start above the end
    // gives nothing.
    Bindings inner = bound;
    for (long long i = p.from; i <= p.to; ++i) {
        inner[p.value] = std::to_string(i);
        append(p.body, inner, out);
    }
}

// A parameter's value, or a defined text with its arguments bound.
void Expansion::appendName(const Part& p, const Bindings& bound, std::string& out) {
    // A bound name used with arguments is not taken as a parameter but looked up among the
    // definitions.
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
    // Self-reference is noticed by depth: 64 named texts may be open inside one another, and the
    // 65th fails.
    if (++depth_ > 64) {
        fail(p.line, "'" + p.value + "' refers to itself");
    }
    // Starts empty, so a definition sees its own parameters and not its caller's. The arguments
    // are expanded with the caller's bindings.
    Bindings inner;
    for (std::size_t i = 0; i < d->parameters.size(); ++i) {
        inner[d->parameters[i]] = of(p.arguments[i], bound);
    }
    // Written straight into `out`, so marks inside the definition need no shifting.
    append(d->parts, inner, out);
    --depth_;
}

// Marks of a repeated body, shifted to where this copy starts.
void Expansion::mark(const Marks& inner, std::size_t at) {
    if (marks_ == nullptr) {
        return;
    }
    for (const TableSession::Free& f : inner.free) {
        marks_->free.push_back({at + f.offset, f.length, f.choice});
    }
    if (inner.open && !marks_->open) {
        marks_->open = at + *inner.open;
    }
}

}  // namespace sessions
