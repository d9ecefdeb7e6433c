#pragma once

#include <cstdint>
#include <string>

#include "study/sampling/Measurement.h"

namespace study {

// The rules of what a run may sample, stated once for whoever asks (the
// command line, the Python module): the limits, the names of the key
// models and methods, and what needs what. A refusal is a Failure whose
// message names each field as the asker spells it, the same words
// otherwise.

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

// The key model or the method of that name; refused for a name that is
// neither of its two.
Keys readKeys(const std::string& name, const Spelling& spelling);
Method readMethod(const std::string& name, const Spelling& spelling);

// Refuses a method that does not take the keys: a split of trees of dates.
void checkMethodTakesKeys(Method method, Keys keys, const Spelling& spelling);

}  // namespace study
