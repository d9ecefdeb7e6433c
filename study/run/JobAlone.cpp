// A build without MPI: the job is this process alone.
#include <cstdlib>
#include <iostream>

#include "study/run/Job.h"
#include "study/run/Temporaries.h"

namespace study {

struct Job::Round {};

Job::Job(int&, char**&) {}

// Defined after Round is complete, because unique_ptr must see the whole type to delete it.
Job::~Job() = default;

void Job::agree(const std::function<void()>& step) {
    // What the step throws goes straight to the caller, as there is no other rank to tell.
    step();
}

std::uint64_t Job::leadersValue(std::uint64_t value) {
    return value;
}

std::int64_t Job::sum(std::int64_t value) {
    return value;
}

Job::Done Job::progress(const Progress& mine) {
    return {mine.treesDone.load(), mine.workDone.load()};
}

void Job::waitForAll(const Progress&, const std::function<void(Done)>&) {}

Measurement Job::reduce(Measurement mine) {
    return mine;
}

void Job::abandon(int status) {
    // _Exit runs no destructors and does not flush std::cout, so both jobs are done first.
    removeTemporaries();
    std::cout.flush();
    std::_Exit(status);
}

}  // namespace study
