#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "study/run/Cores.h"
#include "study/sampling/Measurement.h"

namespace study {

// The processes one run is spread over: this one alone, or the ranks of an
// MPI job (in a build with MPI, started by mpirun or srun). Every rank reads
// the same command line and measures its share of the trees; rank 0 leads:
// it alone writes the output. Only the main thread calls a Job.
class Job {
public:
    Job(int& argc, char**& argv);
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job();

    // Started as a rank by a launcher, of however many ranks.
    bool launched() const { return launched_; }
    int rank() const { return rank_; }
    int ranks() const { return ranks_; }
    bool leads() const { return rank_ == 0; }
    // The ranks of this job on this host, and those allowed its cores.
    Host host() const { return host_; }
    Share share() const { return {rank_, ranks_}; }

    // Runs `step`, a check made before any work, on every rank. When it
    // throws Failure on any rank, it throws Failure on all of them: on
    // rank 0 with the message of the lowest rank that failed.
    void agree(const std::function<void()>& step);
    // Rank 0's value, on every rank.
    std::uint64_t leadersValue(std::uint64_t value);
    // The sum over the ranks, on every rank.
    std::int64_t sum(std::int64_t value);

    // The whole job's progress, as far as this rank knows it. Called about
    // ten times a second by every rank while it measures, then by
    // waitForAll; on rank 0 the figures are at most a moment old.
    struct Done {
        std::int64_t trees = 0;
        double work = 0;
    };
    Done progress(const Progress& mine);
    // Once this rank's trees are done: returns when every rank's are,
    // calling `show` with the job's progress meanwhile.
    void waitForAll(const Progress& mine, const std::function<void(Done)>& show);

    // The counts and cost sums of every rank added up, on rank 0; other
    // ranks get theirs back unchanged.
    Measurement reduce(Measurement mine);

    // Ends the whole job with `status`, this rank's output files removed
    // first: for a failure met while the ranks work, when the others
    // cannot be told. Alone, the process exits.
    [[noreturn]] void abandon(int status);

private:
    Done exchange(const Progress& mine, bool finished);

    bool launched_ = false;
    int rank_ = 0;
    int ranks_ = 1;
    Host host_;
    struct Round;  // the progress being added up across the ranks
    std::unique_ptr<Round> round_;
};

}  // namespace study
