/*
 * Scans the requested outputs on each call; an empty list answers false.
 */
#include "study/cli/Settings.h"

#include <algorithm>

namespace study {

bool Settings::writesStandardOutput() const {
    return std::any_of(outputs.begin(), outputs.end(), [](const OutputRequest& o) { return o.file == "-"; });
}

bool Settings::drawsCurve(LawCurve curve) const {
    // Each `kind` must be set before this, as it is dereferenced.
    return std::any_of(outputs.begin(), outputs.end(), [&](const OutputRequest& o) { return o.kind->curve == curve; });
}

}  // namespace study
