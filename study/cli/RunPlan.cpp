/*
 * Builds the plan a rank measures by: the sampling, the job's seed, the rank's share, the workers
 * summed over the job and, if asked for, the slow height's cost. The sum comes before plannedCost,
 * whose time estimate depends on it. The memory and cost checks run inside job.agree, and a cost
 * refused there throws through fail.
 */
#include "study/cli/RunPlan.h"

#include <string>

#include "study/cli/ClockSeed.h"
#include "study/cli/Failure.h"
#include "study/cli/MemoryCheck.h"
#include "study/math/CostLaw.h"
#include "study/report/Format.h"
#include "study/sampling/SlowCost.h"

namespace {

// The measurement of the slow height's cost, when asked for; refused when
// it reaches past the exact cost or would take more than an hour with the
// job's `workers` threads, reckoned where `reckoned` (rank 0: it times the
// slow height here).
std::optional<CostPlan> plannedCost(const Settings& settings, std::int64_t workers, bool reckoned) {
    if (!settings.cost) {
        return std::nullopt;
    }
    std::optional<CostPlan> plan =
        planCostMeasurement(settings.sampling.sizes, settings.sampling.treesPerSize, settings.costMax);
    // Without a plan there is nothing to check. Ranks that do not reckon return theirs unchecked,
    // so the two limits below are applied on rank 0 alone.
    if (!plan || !reckoned) {
        return plan;
    }
    constexpr double maxSeconds = 3600;
    const std::int64_t largest = plan->upTo;
    const double seconds = plan->seconds(evaluationsPerSecond(timedSize(largest)), workers);
    const std::string bound = "--cost-max " + std::to_string(settings.costMax) + ": ";
    // Worked out before either check because both refusals quote it; rows - 1 is the last row
    // measured, the one of size upTo.
    const std::string estimate = "would take about " + roughDuration(seconds) + " with " +
                                 plural(workers, "thread") + " here (E[C_n] about " +
                                 format("%.3g", plan->expected[plan->rows - 1]) + " evaluations a tree at n = " +
                                 std::to_string(largest) + ")";
    // Checked before the time, so a run over both limits is refused for its size; a size equal to
    // the limit passes.
    if (largest > costLawLimit) {
        fail(bound + "the exact cost is computed up to n = " + std::to_string(costLawLimit) +
             ", and measuring up to n = " + std::to_string(largest) + " " + estimate);
    }
    if (seconds > maxSeconds) {
        fail(bound + "measuring the slow height up to n = " + std::to_string(largest) + " " + estimate +
             "; at most an hour is taken on");
    }
    return plan;
}

}  // namespace

RunPlan planRun(const Settings& settings, Job& job) {
    RunPlan plan;
    plan.measurement.sampling = settings.sampling;
    // A seed given as 0 is kept, since the optional is tested and not its value. Without one, only
    // the leader reads the clock; the 0 of the other ranks is a filler.
    plan.measurement.seed = job.leadersValue(settings.seed ? *settings.seed : job.leads() ? clockSeed() : 0);
    plan.measurement.share = job.share();
    plan.jobWorkers = job.sum(plan.measurement.shareWorkers());
    job.agree([&] {
        checkMemory(plan.measurement, job.host().ranks);
        plan.measurement.cost = plannedCost(settings, plan.jobWorkers, job.leads());
    });
    return plan;
}
