/*
 * Turns a pair of names into a key model and a method, or into a refusal worded for whoever asked.
 * The names go through the lookups of ModelNames, and a Spelling's two functions write the fields
 * into one shared text, so the command line and Python differ only in how a field looks. A caller
 * tells success from refusal by which alternative the variant holds.
 */
#include "study/sampling/SamplingRules.h"

#include <optional>

#include "study/sampling/ModelNames.h"

namespace study {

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
std::string neither(const Spelling& spelling, const std::string& field, const std::string& text, const char* first,
                    const char* second) {
    return spelling.field(field) + ": '" + text + "' is neither " + first + " nor " + second;
}

}  // namespace

std::variant<KeysAndMethod, std::string> readKeysAndMethod(const std::string& keys, const std::string& method,
                                                           const Spelling& spelling) {
    // The keys are checked before the method, so when both names are unknown only the keys are
    // reported: "date" gives "--keys: 'date' is neither dates nor permutation" on the command
    // line.
    const std::optional<Keys> model = keysNamed(keys);
    if (!model) {
        return neither(spelling, "keys", keys, nameOf(Keys::Dates), nameOf(Keys::Permutation));
    }
    const std::optional<Method> way = methodNamed(method);
    if (!way) {
        return neither(spelling, "method", method, nameOf(Method::Passes), nameOf(Method::Split));
    }
    // The split law is that of distinct keys in uniformly random order.
    if (*way == Method::Split && *model != Keys::Permutation) {
        return spelling.setting("method", nameOf(Method::Split)) + " needs " +
               spelling.setting("keys", nameOf(Keys::Permutation)) +
               ": repeated dates and their uneven draw make the order of first draws non-uniform, so a tree of "
               "dates is not split uniformly";
    }
    return KeysAndMethod{*model, *way};
}

}  // namespace study
