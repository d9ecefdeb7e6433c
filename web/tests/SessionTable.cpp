// Writes the scripted sessions of the test suite as JSON, for the tests of
// the WebAssembly build (under node and in a browser):
// [{"program": "fast" or "slow", "name", "input", "output"}], the input and
// the output in base64, byte for byte.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "Sessions.h"

namespace {

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const auto byte = [&](std::size_t k) { return k < left ? static_cast<unsigned char>(bytes[i + k]) : 0U; };
        const unsigned group = byte(0) << 16 | byte(1) << 8 | byte(2);
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= left ? digits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// A JSON string; bytes outside printable ASCII as \u00XX (names may hold
// the bytes a session types).
std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            q += escape;
            continue;
        }
        if (c == '"' || c == '\\') {
            q += '\\';
        }
        q += c;
    }
    return q + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: session_table OUT.json\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "[\n";
    bool first = true;
    for (const Session& s : deterministicSessions()) {
        out << (first ? "" : ",\n") << "{\"program\": " << quoted(s.texts->program) << ", \"name\": " << quoted(s.name)
            << ", \"input\": \"" << base64(s.input) << "\", \"output\": \"" << base64(s.output) << "\"}";
        first = false;
    }
    out << "\n]\n";
    return out ? 0 : 1;
}
