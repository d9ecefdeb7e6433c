#pragma once

#include <cstdint>
#include <optional>

#include "study/run/Job.h"
#include "study/sampling/Measurement.h"

namespace study {

// The run as this process of the job carries it out: every figure derived
// from what the run asks for, worked out once before any work.
struct RunPlan {
    MeasurementPlan measurement;  // this process's share, the job's seed, the cost measured
    std::int64_t jobWorkers = 0;  // the threads that measure, over every process of the job
};

// On every process of the job together: the seed agreed (rank 0 draws it
// from the clock when none was given), the workers added up, and what
// cannot fit or finish refused (Failure on every process) before any work:
// the memory the trees need, and a cost measurement past the exact cost or
// longer than an hour.
// `seed`: none when the clock's is wanted; `costMax`: the largest size
// whose slow height's cost is measured, none when the cost is not.
RunPlan planRun(const Sampling& sampling, std::optional<std::uint64_t> seed, std::optional<std::int64_t> costMax,
                Job& job);

}  // namespace study
