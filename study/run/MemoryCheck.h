#pragma once

#include "study/sampling/Measurement.h"

namespace study {

// Refuses (Failure), before any work, sizes that would not fit in this
// machine's memory with the plan's workers, in each of the job's
// `ranksOnHost` ranks on this host.
void checkMemory(const MeasurementPlan& plan, int ranksOnHost = 1);

}  // namespace study
