// The job's collective steps, run as the ranks of a real MPI job (mpirun
// -n K job_tests): every rank runs every test, in the same order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "study/math/Failure.h"
#include "study/run/Job.h"

namespace study {

namespace {

Job* job = nullptr;

constexpr UInt128 max64 = std::numeric_limits<std::uint64_t>::max();

// What rank r measured: row 0 has r + 1 heights, row 1 only on the last
// rank, row 2 nothing anywhere; the cost sums of row 0 lie past 2^64, so
// adding them carries from one half into the other.
Measurement measuredOn(int r, int ranks) {
    Measurement m{std::vector<HeightCounts>(3), std::vector<CostSums>(3)};
    for (int h = 0; h <= r; ++h) {
        m.counts[0].push_back(r * 10 + h + 1);
        m.costs[0].evaluations.push_back(max64 - static_cast<unsigned>(h));
        m.costs[0].squares.push_back((max64 << 60) + static_cast<unsigned>(r));
    }
    if (r == ranks - 1) {
        m.counts[1] = {0, 0, 5};
    }
    return m;
}

TEST(Job, AddsEveryRanksCountsAndSumsOnRankZero) {
    const int ranks = job->ranks();
    Measurement expected;
    for (int r = 0; r < ranks; ++r) {
        addInto(expected, measuredOn(r, ranks));
    }
    const Measurement mine = measuredOn(job->rank(), ranks);
    const Measurement total = job->reduce(mine);
    const Measurement& wanted = job->leads() ? expected : mine;
    EXPECT_EQ(total.counts, wanted.counts);
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_TRUE(total.costs[row].evaluations == wanted.costs[row].evaluations) << "row " << row;
        EXPECT_TRUE(total.costs[row].squares == wanted.costs[row].squares) << "row " << row;
    }
}

// The message a step's failure reaches this rank with, or nothing.
std::optional<std::string> failureOf(const std::function<void()>& step) {
    try {
        job->agree(step);
    } catch (const Failure& failure) {
        return failure.message();
    }
    return std::nullopt;
}

TEST(Job, EveryRankStopsWhenOneFailsAndRankZeroSaysWhy) {
    EXPECT_EQ(failureOf([] {}), std::nullopt);
    const int rank = job->rank();
    // Ranks 1 and up fail, each with a message of its own.
    const std::optional<std::string> failure = failureOf([rank] {
        if (rank >= 1) {
            fail("rank " + std::to_string(rank) + " is short of memory");
        }
    });
    if (job->ranks() == 1) {
        EXPECT_EQ(failure, std::nullopt);
        return;
    }
    ASSERT_TRUE(failure);
    if (job->leads() || rank == 1) {
        EXPECT_EQ(*failure, "rank 1 is short of memory");
    }
}

TEST(Job, SharesRankZerosValueAndSums) {
    EXPECT_EQ(job->leadersValue(1000 + static_cast<std::uint64_t>(job->rank())), 1000U);
    const std::int64_t ranks = job->ranks();
    EXPECT_EQ(job->sum(job->rank() + 1), ranks * (ranks + 1) / 2);
}

// The test's ranks all run on one host, none bound to cores of its own.
TEST(Job, KnowsTheRanksOfItsHostAndTheirCores) {
    EXPECT_EQ(job->host().ranks, job->ranks());
    EXPECT_EQ(job->host().ranksOnSameCores, job->ranks());
}

// The ranks finish at different times; every one waits for the last, and
// rank 0 then knows every rank's trees and work.
TEST(Job, ProgressIsTheJobsOnceEveryRankIsDone) {
    Progress mine;
    for (int tick = 0; tick < 3 * job->rank(); ++tick) {
        mine.treeDone(0.5);
        job->progress(mine);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    mine.treeDone(0.5);
    job->waitForAll(mine, [](Job::Done) {});
    const Job::Done done = job->progress(mine);
    if (job->leads()) {
        const std::int64_t ranks = job->ranks();
        EXPECT_EQ(done.trees, 3 * ranks * (ranks - 1) / 2 + ranks);
        EXPECT_DOUBLE_EQ(done.work, 0.5 * static_cast<double>(done.trees));
    }
}

}  // namespace
}  // namespace study

int main(int argc, char** argv) {
    study::Job theJob(argc, argv);
    study::job = &theJob;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
