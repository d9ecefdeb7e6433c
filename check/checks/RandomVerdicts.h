#pragma once

#include <optional>
#include <string>

#include "check/checks/Check.h"
#include "study/math/GoodnessOfFit.h"

// What the random group's checks say of a law: a chi-square test's verdict,
// and a verdict that rests on a behaviour that failed.

namespace check {

std::string withDecimals(double value, int decimals);

// Refused below a p-value of 1e-6, with the test's figures as evidence.
Judgement fitVerdict(const std::string& figures, const std::optional<study::GoodnessOfFit>& fit);

// Not judged: it rests on `behaviour`, which fails.
Judgement restsOn(const std::string& behaviour);

}  // namespace check
