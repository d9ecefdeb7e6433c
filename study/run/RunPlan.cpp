/*
 * Turns what the run asks for into a RunPlan, or fails before any work starts. planRun first
 * settles the seed, the share and the job's total of workers, then checks memory and plans the
 * cost measurement, whose time estimate needs that total. The processes must all go through
 * planRun together, since the seed and the total are shared between them.
 */
#include "study/run/RunPlan.h"

#include <string>

#include "study/math/CostLaw.h"
#include "study/report/Format.h"
#include "study/run/ClockSeed.h"
#include "study/math/Failure.h"
#include "study/run/MemoryCheck.h"
#include "study/sampling/SlowCost.h"

namespace study {

namespace {

// The measurement of the slow height's cost, when asked for; refused when
// it reaches past the exact cost or would take more than an hour with the
// job's `workers` threads, reckoned where `reckoned` (rank 0: it times the
// slow height here).
std::optional<CostPlan> plannedCost(const Sampling& sampling, std::optional<std::int64_t> costMax,
                                    std::int64_t workers, bool reckoned) {
    if (!costMax) {
        return std::nullopt;
    }
    std::optional<CostPlan> plan = planCostMeasurement(sampling.sizes, sampling.treesPerSize, *costMax);
    // The other ranks take the plan unchecked: the limits below are tested on the reckoning rank
    // alone, which spares the others the timing.
    if (!plan || !reckoned) {
        return plan;
    }
    constexpr double maxSeconds = 3600;
    const std::int64_t largest = plan->upTo;
    const double seconds = plan->seconds(evaluationsPerSecond(timedSize(largest)), workers);
    const std::string bound = "--cost-max " + std::to_string(*costMax) + ": ";
    const std::string estimate = "would take about " + roughDuration(seconds) + " with " +
                                 plural(workers, "thread") + " here (E[C_n] about " +
                                 format("%.3g", plan->expected[plan->rows - 1]) + " evaluations a tree at n = " +
                                 std::to_string(largest) + ")";
    // Tested after the estimate is made, because this message quotes it too.
    if (largest > costLawLimit) {
        fail(bound + "the exact cost is computed up to n = " + std::to_string(costLawLimit) +
             ", and measuring up to n = " + std::to_string(largest) + " " + estimate);
    }
    // Exactly 3600 seconds still passes; 3601 is refused.
    if (seconds > maxSeconds) {
        fail(bound + "measuring the slow height up to n = " + std::to_string(largest) + " " + estimate +
             "; at most an hour is taken on");
    }
    return plan;
}

}  // namespace

RunPlan planRun(const Sampling& sampling, std::optional<std::uint64_t> seed, std::optional<std::int64_t> costMax,
                Job& job) {
    RunPlan plan;
    plan.measurement.sampling = sampling;
    // Only the leading process reads the clock; without a given seed the others pass 0 as a
    // placeholder.
    plan.measurement.seed = job.leadersValue(seed ? *seed : job.leads() ? clockSeed() : 0);
    plan.measurement.share = job.share();
    plan.jobWorkers = job.sum(plan.measurement.shareWorkers());
    // Either check can fail on one process alone, as memory differs between hosts and one rank
    // reckons the time, so both run inside agree for the whole job to stop together.
    job.agree([&] {
        checkMemory(plan.measurement, job.host().ranks);
        plan.measurement.cost = plannedCost(sampling, costMax, plan.jobWorkers, job.leads());
    });
    return plan;
}

}  // namespace study
