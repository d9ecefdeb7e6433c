#include "check/checks/RandomVerdicts.h"

#include <cstdio>

namespace check {
namespace {

// Below this p-value the heights are not of the law: with four tests a
// run, a correct program fails about once in 250,000 runs.
constexpr double lawRefused = 1e-6;

}  // namespace

std::string withDecimals(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A chi-square test's verdict: refused below lawRefused, on its p-value.
Judgement fitVerdict(const std::string& figures, const std::optional<study::GoodnessOfFit>& fit) {
    if (!fit) {
        return {false, figures + " too few cells for a test", ""};
    }
    char test[96];
    std::snprintf(test, sizeof test, " chi-square %.1f on %d degrees of freedom, p = %.2g", fit->chiSquare,
                  fit->degreesOfFreedom, fit->pValue);
    return {fit->pValue >= lawRefused, figures + test, ""};
}

// A verdict that rests on another behaviour, which failed.
Judgement restsOn(const std::string& behaviour) {
    return notJudged("rests on \"" + behaviour + "\", which fails");
}

}  // namespace check
