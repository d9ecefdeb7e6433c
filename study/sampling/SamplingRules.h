#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "study/sampling/Measurement.h"

namespace study {

// The rules of what a run may sample, stated once for whoever asks (the
// command line, the Python module): the limits, the names of the key
// models and methods, and what needs what. A refusal is a message that
// names each field as the asker spells it, the same words otherwise.

constexpr std::int64_t mostTreesPerSize = 1'000'000'000;
constexpr std::int64_t mostThreads = 1024;

// How an asker writes a field ("--keys", "keys") and a field given a value
// ("--keys permutation", "keys='permutation'").
struct Spelling {
    std::string (*field)(const std::string& name);
    std::string (*setting)(const std::string& name, const std::string& value);
};
extern const Spelling commandLineSpelling;
extern const Spelling pythonSpelling;

struct KeysAndMethod {
    Keys keys = Keys::Dates;
    Method method = Method::Passes;
};

// The key model and the method of those names, or why they are refused: a
// name that is neither of its two, or a split of trees of dates.
std::variant<KeysAndMethod, std::string> readKeysAndMethod(const std::string& keys, const std::string& method,
                                                           const Spelling& spelling);

}  // namespace study
