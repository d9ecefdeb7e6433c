#include <gtest/gtest.h>

#include <stdexcept>

#include "check/checks/Runner.h"

namespace check {
namespace {

// A fault of the program fails its behaviours; a fault in a check's own
// code leaves them unresolved, counted against no one; an interrupted run
// judges nothing more.
TEST(Runner, TellsTheProgramsFaultsFromItsOwn) {
    const struct {
        std::function<std::vector<Judgement>()> run;
        Verdict verdict;
    } cases[] = {
        {[] { return std::vector<Judgement>{{true, "fine", ""}, {false, "broken", ""}}; }, Verdict::Holds},
        {[]() -> std::vector<Judgement> { throw Stalled("stalled"); }, Verdict::Fails},
        {[]() -> std::vector<Judgement> { return {std::vector<Judgement>{}.at(1)}; }, Verdict::Unresolved},
        {[]() -> std::vector<Judgement> { throw std::domain_error("Error in function boost::math::tgamma"); },
         Verdict::Unresolved},
    };
    std::vector<Check> checks;
    for (const auto& c : cases) {
        checks.push_back({Group::Random, Role::Fast, {"one", "two"}, c.run});
    }
    const std::atomic<bool> interrupted{false};
    int reported = 0;
    const std::vector<Result> results = runChecks(checks, 2, [&](const Result&) { ++reported; }, interrupted);
    EXPECT_EQ(reported, 4);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(results[i].judgements.size(), 2u);
        EXPECT_EQ(verdictOf(results[i].judgements[0]), cases[i].verdict) << i;
        if (cases[i].verdict == Verdict::Unresolved) {
            EXPECT_EQ(results[i].judgements[0].evidence.find("boost"), std::string::npos);
        }
    }
    const std::atomic<bool> stopped{true};
    for (const Result& r : runChecks(checks, 1, [](const Result&) {}, stopped)) {
        EXPECT_EQ(verdictOf(r.judgements[0]), Verdict::NotJudged);
    }
}

// A run the interruption ends throws as it stops (a program's start, its
// wait): not judged, and nothing said of a fault of bst-check's own.
TEST(Runner, AnInterruptedRunBlamesNoOne) {
    std::atomic<bool> interrupted{false};
    const std::vector<Check> checks{{Group::Fixed, Role::Fast, {"one"}, [&]() -> std::vector<Judgement> {
                                         interrupted = true;
                                         throw std::runtime_error("interrupted");
                                     }}};
    testing::internal::CaptureStderr();
    const std::vector<Result> results = runChecks(checks, 1, [](const Result&) {}, interrupted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(verdictOf(results[0].judgements[0]), Verdict::NotJudged);
}

// A report that cannot be made (its stream failing, out of memory) ends
// the run with that exception, once the checks running have returned.
TEST(Runner, AFailedReportEndsTheRun) {
    std::vector<Check> checks;
    for (const char* name : {"one", "two", "three"}) {
        checks.push_back({Group::Fixed, Role::Fast, {name}, [] { return std::vector<Judgement>{{true, "fine", ""}}; }});
    }
    checks.back().alone = true;
    const std::atomic<bool> interrupted{false};
    const auto failing = [](const Result&) { throw std::runtime_error("cannot write the table"); };
    EXPECT_THROW(runChecks(checks, 2, failing, interrupted), std::runtime_error);
}

}  // namespace
}  // namespace check
