/*
 * Turns key models and methods into their names and names back into values, with the switch in
 * each nameOf as the one place a name is spelled: a lookup compares the text with nameOf of each
 * listed value, exactly and case by case.
 */
#include "study/sampling/ModelNames.h"

#include <array>

namespace study {

namespace {

// A value left out of these lists would still print its name but could not be looked up by it.
constexpr std::array everyKeys{Keys::Dates, Keys::Permutation};
constexpr std::array everyMethod{Method::Passes, Method::Split};

template <class Enum, std::size_t count>
std::optional<Enum> named(const std::array<Enum, count>& values, std::string_view name) {
    for (const Enum value : values) {
        if (name == nameOf(value)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

const char* nameOf(Keys keys) {
    switch (keys) {
        case Keys::Dates:
            return "dates";
        case Keys::Permutation:
            return "permutation";
    }
    return "";
}

const char* nameOf(Method method) {
    switch (method) {
        case Method::Passes:
            return "passes";
        case Method::Split:
            return "split";
    }
    return "";
}

std::optional<Keys> keysNamed(std::string_view name) {
    return named(everyKeys, name);
}

std::optional<Method> methodNamed(std::string_view name) {
    return named(everyMethod, name);
}

}  // namespace study
