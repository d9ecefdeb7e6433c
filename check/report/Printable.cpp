/*
 * Copies text through byte by byte, keeping printable ASCII and whole UTF-8 sequences and spelling
 * out the rest in hex. The sequence check decides how far each step goes.
 */
#include "check/report/Printable.h"

#include <cstdio>

namespace check {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one or
// encodes a C1 control.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Below 0xc2 are continuation bytes and the leads of overlong two-byte forms. 0xe2, for
    // example, announces three bytes.
    const std::size_t length = lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80) {
            return 0;
        }
    }
    // U+0080 to U+009F are c2 80 to c2 9f. Refused here, c2 85 comes out as \xc2\x85, a byte at a
    // time.
    const bool c1 = lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
    return c1 ? 0 : length;
}

}  // namespace

std::string printable(std::string_view text, bool lines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte == '\n' && lines) || byte == '\t' || (byte >= 0x20 && byte < 0x7f)) {
            out += text[i];
        } else if (const std::size_t n = byte >= 0x80 ? sequenceAt(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            // The loop's own ++i steps over the last byte.
            i += n - 1;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace check
