/*
 * Turns the text a user gave for a key model or a method into its enum value, or refuses it
 * through fail. The Spelling passed in words only the field names, so both askers share one
 * message text. checkMethodTakesKeys works on values already read, since it judges the pair.
 */
#include "study/sampling/SamplingRules.h"

#include <optional>

#include "study/math/Failure.h"
#include "study/sampling/ModelNames.h"

namespace study {

// The lambdas capture nothing, which lets them convert to Spelling's plain function pointers.
const Spelling commandLineSpelling{
    [](const std::string& name) { return "--" + name; },
    [](const std::string& name, const std::string& value) { return "--" + name + " " + value; },
};

const Spelling pythonSpelling{
    [](const std::string& name) { return name; },
    [](const std::string& name, const std::string& value) { return name + "='" + value + "'"; },
};

namespace {

// "FIELD: 'TEXT' is neither FIRST nor SECOND".
[[noreturn]] void failNeither(const Spelling& spelling, const std::string& field, const std::string& text,
                              const char* first, const char* second) {
    fail(spelling.field(field) + ": '" + text + "' is neither " + first + " nor " + second);
}

}  // namespace

Keys readKeys(const std::string& name, const Spelling& spelling) {
    const std::optional<Keys> model = keysNamed(name);
    // failNeither never returns, so the dereference below is reached only with a value.
    if (!model) {
        failNeither(spelling, "keys", name, nameOf(Keys::Dates), nameOf(Keys::Permutation));
    }
    return *model;
}

Method readMethod(const std::string& name, const Spelling& spelling) {
    const std::optional<Method> way = methodNamed(name);
    if (!way) {
        // The choices quoted come from nameOf, so the message follows a renamed method.
        failNeither(spelling, "method", name, nameOf(Method::Passes), nameOf(Method::Split));
    }
    return *way;
}

void checkMethodTakesKeys(Method method, Keys keys, const Spelling& spelling) {
    // The split law is that of distinct keys in uniformly random order.
    if (method == Method::Split && keys != Keys::Permutation) {
        // Only Split with Dates gets here; Passes takes either key model.
        fail(spelling.setting("method", nameOf(Method::Split)) + " needs " +
             spelling.setting("keys", nameOf(Keys::Permutation)) +
             ": repeated dates and their uneven draw make the order of first draws non-uniform, so a tree of "
             "dates is not split uniformly");
    }
}

}  // namespace study
