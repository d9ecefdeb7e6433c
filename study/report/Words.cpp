/*
 * Picks fixed phrases for a key model or a method; they are string literals, so the returned
 * pointers stay valid for the whole run.
 */
#include "study/report/Words.h"

namespace study {

KeysWords wordsFor(Keys keys) {
    switch (keys) {
        case Keys::Dates:
            return {"", "random dates drawn per tree"};
        case Keys::Permutation:
            return {", keys in random order", "distinct keys per tree"};
    }
    // Reached only by a value outside the enumeration.
    return {"", ""};
}

MethodWords wordsFor(Method method) {
    switch (method) {
        case Method::Passes:
            return {"", "the passes"};
        case Method::Split:
            return {", heights by splitting", "splitting"};
    }
    return {"", ""};
}

}  // namespace study
