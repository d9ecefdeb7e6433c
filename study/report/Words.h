#pragma once

#include "study/sampling/Measurement.h"

namespace study {

// What the run calls its key model and its method: in the header line, on
// the plots' size axis and in a mismatch's message.

struct KeysWords {
    const char* note;     // after the header's thread count; empty for dates
    const char* perTree;  // what n counts, on a size axis
};
KeysWords wordsFor(Keys keys);

struct MethodWords {
    const char* note;  // after the keys' note; empty for the passes
    const char* name;  // what found a height a tree built by insertion contradicts
};
MethodWords wordsFor(Method method);

}  // namespace study
