#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "threads/Workers.h"

namespace threads {

namespace {

// Each task is done once, whichever thread takes it.
TEST(RunTasks, EachTaskOnce) {
    std::vector<std::atomic<int>> done(10'000);
    runTasks(static_cast<std::int64_t>(done.size()), 7, [&](unsigned, std::int64_t i) {
        ++done[static_cast<std::size_t>(i)];
        return true;
    });
    for (std::size_t i = 0; i < done.size(); ++i) {
        ASSERT_EQ(done[i], 1) << i;
    }
}

// A task that declines, or one that throws, ends the run long before its
// last task; the exception reaches the caller once every thread is done.
TEST(RunTasks, ADeclineOrAnExceptionEndsTheRun) {
    constexpr std::int64_t count = 1'000'000'000;
    std::atomic<std::int64_t> begun{0};
    runTasks(count, 4, [&](unsigned, std::int64_t i) {
        ++begun;
        return i < 1000;
    });
    EXPECT_LT(begun.load(), count / 2);

    begun = 0;
    EXPECT_THROW(runTasks(count, 4,
                          [&](unsigned, std::int64_t i) {
                              ++begun;
                              if (i == 1000) {
                                  throw std::runtime_error("task 1000");
                              }
                              return true;
                          }),
                 std::runtime_error);
    EXPECT_LT(begun.load(), count / 2);
}

// A piece that throws tells the others to stop, and its exception reaches
// the waiter once they have.
TEST(Workers, AThrowingPieceStopsTheOthers) {
    std::atomic<int> stopped{0};
    const Work untilStopped = [&](const std::atomic<bool>& stop) {
        while (!stop) {
            std::this_thread::yield();
        }
        ++stopped;
    };
    Workers crew({untilStopped, untilStopped, [](const std::atomic<bool>&) { throw std::runtime_error("piece"); }});
    EXPECT_THROW(crew.wait(), std::runtime_error);
    EXPECT_EQ(stopped, 2);
}

}  // namespace

}  // namespace threads
