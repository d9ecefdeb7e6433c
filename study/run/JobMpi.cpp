// A build with MPI: the ranks of the job that started this process, or
// this process alone when no launcher did. Only the main thread calls MPI.
#include <mpi.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "study/run/ExitStatus.h"
#include "study/run/Job.h"
#include "study/run/Temporaries.h"

namespace study {

namespace {

constexpr int failureTag = 1;

// mpirun and srun say so in the environment; started by hand, the process
// runs alone without starting MPI at all.
bool startedByLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "SLURM_PROCID"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

// The ranks that share this one's memory, and of those the ranks allowed
// the same cores: ranks the launcher did not bind apart.
Host thisHost() {
    MPI_Comm host = MPI_COMM_NULL;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &host);
    int size = 1;
    MPI_Comm_size(host, &size);
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    std::vector<cpu_set_t> all(static_cast<std::size_t>(size));
    MPI_Allgather(&mine, sizeof mine, MPI_BYTE, all.data(), sizeof mine, MPI_BYTE, host);
    MPI_Comm_free(&host);
    const auto same = std::count_if(all.begin(), all.end(), [&](const cpu_set_t& other) {
        return CPU_EQUAL(&other, &mine);
    });
    return {size, static_cast<int>(same)};
}

int countOf(std::size_t elements) {
    if (elements > static_cast<std::size_t>(INT_MAX)) {
        fail("too many sizes and heights to add up across the ranks");
    }
    return static_cast<int>(elements);
}

// A message sent to this rank by `sender`, of any length.
std::string receivedText(int sender) {
    MPI_Status status;
    MPI_Probe(sender, failureTag, MPI_COMM_WORLD, &status);
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    MPI_Recv(text.data(), length, MPI_CHAR, sender, failureTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return text;
}

// A 128-bit sum as MPI carries it: two 64-bit halves, the low one first.
void appendWide(std::vector<std::uint64_t>& out, const std::vector<UInt128>& values, std::size_t length) {
    for (std::size_t h = 0; h < length; ++h) {
        const UInt128 value = h < values.size() ? values[h] : 0;
        out.push_back(static_cast<std::uint64_t>(value));
        out.push_back(static_cast<std::uint64_t>(value >> 64));
    }
}

std::vector<UInt128> wideValues(const std::uint64_t* halves, std::size_t length) {
    std::vector<UInt128> values(length);
    for (std::size_t h = 0; h < length; ++h) {
        values[h] = (UInt128{halves[2 * h + 1]} << 64) | halves[2 * h];
    }
    return values;
}

// MPI has no 128-bit integer: the sums are added half by half, with carry.
void addWide(void* in, void* inout, int* length, MPI_Datatype*) {
    const auto* a = static_cast<const std::uint64_t*>(in);
    auto* b = static_cast<std::uint64_t*>(inout);
    for (int i = 0; i < 2 * *length; i += 2) {
        const std::uint64_t low = a[i] + b[i];
        b[i + 1] += a[i + 1] + (low < a[i] ? 1 : 0);
        b[i] = low;
    }
}

// Adds `values` up on rank 0, in place there.
void reduceCounts(std::vector<std::int64_t>& values, bool leads) {
    void* in = leads ? MPI_IN_PLACE : values.data();
    MPI_Reduce(in, values.data(), countOf(values.size()), MPI_INT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
}

void reduceWide(std::vector<std::uint64_t>& halves, bool leads) {
    MPI_Datatype wide = MPI_DATATYPE_NULL;
    MPI_Type_contiguous(2, MPI_UINT64_T, &wide);
    MPI_Type_commit(&wide);
    MPI_Op sum = MPI_OP_NULL;
    MPI_Op_create(addWide, 1, &sum);
    void* in = leads ? MPI_IN_PLACE : halves.data();
    MPI_Reduce(in, halves.data(), countOf(halves.size() / 2), wide, sum, 0, MPI_COMM_WORLD);
    MPI_Op_free(&sum);
    MPI_Type_free(&wide);
}

// The length of each row's histogram of heights and of its cost sums, the
// longest any rank has: every rank sends arrays of this one shape.
struct Shape {
    std::vector<std::int64_t> heights;
    std::vector<std::int64_t> costHeights;
};

Shape sharedShape(const Measurement& mine) {
    const std::size_t rows = mine.counts.size();
    std::vector<std::int64_t> lengths(2 * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        lengths[row] = static_cast<std::int64_t>(mine.counts[row].size());
        lengths[rows + row] = static_cast<std::int64_t>(mine.costs[row].evaluations.size());
    }
    MPI_Allreduce(MPI_IN_PLACE, lengths.data(), countOf(lengths.size()), MPI_INT64_T, MPI_MAX, MPI_COMM_WORLD);
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(rows);
    return {{lengths.begin(), middle}, {middle, lengths.end()}};
}

void flatten(const Measurement& mine, const Shape& shape, std::vector<std::int64_t>& counts,
             std::vector<std::uint64_t>& costs) {
    for (std::size_t row = 0; row < shape.heights.size(); ++row) {
        HeightCounts padded = mine.counts[row];
        padded.resize(static_cast<std::size_t>(shape.heights[row]));
        counts.insert(counts.end(), padded.begin(), padded.end());
        const auto costHeight = static_cast<std::size_t>(shape.costHeights[row]);
        appendWide(costs, mine.costs[row].evaluations, costHeight);
        appendWide(costs, mine.costs[row].squares, costHeight);
    }
}

Measurement unflatten(const Shape& shape, const std::vector<std::int64_t>& counts,
                      const std::vector<std::uint64_t>& costs) {
    const std::size_t rows = shape.heights.size();
    Measurement total{std::vector<HeightCounts>(rows), std::vector<CostSums>(rows)};
    const std::int64_t* count = counts.data();
    const std::uint64_t* halves = costs.data();
    for (std::size_t row = 0; row < rows; ++row) {
        const auto height = static_cast<std::size_t>(shape.heights[row]);
        const auto costHeight = static_cast<std::size_t>(shape.costHeights[row]);
        total.counts[row].assign(count, count + height);
        count += height;
        total.costs[row].evaluations = wideValues(halves, costHeight);
        halves += 2 * costHeight;
        total.costs[row].squares = wideValues(halves, costHeight);
        halves += 2 * costHeight;
    }
    return total;
}

}  // namespace

// The job's progress is added up in rounds, each a non-blocking sum over
// every rank of (trees, work, finished), started once the last has ended.
// The ranks stop after the first round in which every one had finished.
struct Job::Round {
    MPI_Request request = MPI_REQUEST_NULL;
    std::array<double, 3> sent{};
    std::array<double, 3> received{};
    Done latest;
    bool everyoneFinished = false;
};

Job::Job(int& argc, char**& argv) : round_(std::make_unique<Round>()) {
    if (!startedByLauncher()) {
        return;
    }
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    launched_ = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks_);
    host_ = thisHost();
}

Job::~Job() {
    if (launched_) {
        MPI_Finalize();
    }
}

void Job::agree(const std::function<void()>& step) {
    std::optional<std::string> failure;
    try {
        step();
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (ranks_ == 1) {
        if (failure) {
            fail(*failure);
        }
        return;
    }
    int first = failure ? rank_ : ranks_;
    MPI_Allreduce(MPI_IN_PLACE, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (first == ranks_) {
        return;
    }
    if (first != 0 && rank_ == first) {
        MPI_Send(failure->data(), countOf(failure->size()), MPI_CHAR, 0, failureTag, MPI_COMM_WORLD);
    } else if (first != 0 && leads()) {
        failure = receivedText(first);
    }
    fail(failure.value_or(""));  // rank 0 has the message it reports
}

std::uint64_t Job::leadersValue(std::uint64_t value) {
    if (ranks_ > 1) {
        MPI_Bcast(&value, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    }
    return value;
}

std::int64_t Job::sum(std::int64_t value) {
    if (ranks_ > 1) {
        MPI_Allreduce(MPI_IN_PLACE, &value, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
    }
    return value;
}

Job::Done Job::exchange(const Progress& mine, bool finished) {
    const Done local{mine.treesDone.load(), mine.workDone.load()};
    if (ranks_ == 1) {
        return local;
    }
    Round& round = *round_;
    if (round.request != MPI_REQUEST_NULL) {
        int complete = 0;
        MPI_Test(&round.request, &complete, MPI_STATUS_IGNORE);
        if (complete == 0) {
            return round.latest;
        }
        round.latest = {std::llround(round.received[0]), round.received[1]};
        round.everyoneFinished = round.received[2] == ranks_;
    }
    if (!round.everyoneFinished) {
        round.sent = {static_cast<double>(local.trees), local.work, finished ? 1.0 : 0.0};
        MPI_Iallreduce(round.sent.data(), round.received.data(), 3, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD,
                       &round.request);
    }
    return round.latest;
}

Job::Done Job::progress(const Progress& mine) {
    return exchange(mine, false);
}

void Job::waitForAll(const Progress& mine, const std::function<void(Done)>& show) {
    if (ranks_ == 1) {
        return;
    }
    while (!round_->everyoneFinished) {
        show(exchange(mine, true));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Measurement Job::reduce(Measurement mine) {
    if (ranks_ == 1) {
        return mine;
    }
    const Shape shape = sharedShape(mine);
    std::vector<std::int64_t> counts;
    std::vector<std::uint64_t> costs;
    flatten(mine, shape, counts, costs);
    counts.push_back(mine.treesChecked);
    reduceCounts(counts, leads());
    reduceWide(costs, leads());
    if (!leads()) {
        return mine;
    }
    Measurement total = unflatten(shape, counts, costs);
    total.treesChecked = counts.back();
    return total;
}

void Job::abandon(int status) {
    removeTemporaries();
    std::cout.flush();
    if (launched_) {
        MPI_Abort(MPI_COMM_WORLD, status);
    }
    std::_Exit(status);
}

}  // namespace study
