/*
 * Exercises TMultiThread, a pool whose Run calls one job on every worker with that worker's index
 * and the worker count, passing shared state through a void pointer. The tests expect Run to
 * return only after every call has finished, to use one distinct thread per worker and never the
 * caller's, and to keep successive runs in order. Zero or negative sizes give an empty pool.
 * Destruction must join every worker. On Linux, each worker is expected to stay on one processor
 * of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "imaging/MultiThread.h"

#if defined(__linux__)
#include <sched.h>
#endif

using namespace qv;

namespace {

// What the workers of one run reported.
struct TCalls {
    // Guards the three containers below, because the workers record into them at the same time.
    std::mutex Lock;
    std::vector<int32_t> Indexes;
    std::set<int32_t> Counts;
    std::set<std::thread::id> Threads;
    // Raised outside the lock and only after recording, so a value equal to the worker count right
    // after Run shows that Run waited for the slowest worker.
    std::atomic<int32_t> Finished{0};
};

// Indexes divisible by three sleep 20 ms and the others 1 ms; with eight workers, indexes 0, 3 and
// 6 finish last.
void RecordCall(int32_t index, int32_t count, void* data) {
    auto* calls = static_cast<TCalls*>(data);
    // Late finishers show whether Run waits for every worker.
    std::this_thread::sleep_for(std::chrono::milliseconds(index % 3 == 0 ? 20 : 1));
    {
        std::lock_guard<std::mutex> lock(calls->Lock);
        calls->Indexes.push_back(index);
        calls->Counts.insert(count);
        calls->Threads.insert(std::this_thread::get_id());
    }
    calls->Finished++;
}

} // namespace

// For each size, the sorted indexes must be exactly 0 to workers − 1, each once. Every call must
// see the same count, and the number of distinct thread ids must equal the worker count.
TEST(MultiThread, EveryWorkerRunsTheJobOnceWithItsIndexAndReturnsOnlyWhenAllAreDone) {
    for (int32_t workers : {1, 2, 3, 8}) {
        TMultiThread pool(workers);
        ASSERT_EQ(pool.WorkerCount(), workers);
        TCalls calls;
        pool.Run(RecordCall, &calls);
        EXPECT_EQ(calls.Finished.load(), workers) << workers << " workers";
        std::vector<int32_t> sorted = calls.Indexes;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> expected(workers);
        for (int32_t i = 0; i < workers; ++i)
            expected[i] = i;
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(calls.Counts, std::set<int32_t>{workers});
        EXPECT_EQ(calls.Threads.size(), size_t(workers)) << "one thread per worker";
        EXPECT_EQ(calls.Threads.count(std::this_thread::get_id()), 0u)
            << "not on the caller's thread";
    }
}

// Both 0 and −3 give zero workers, and Run returns without calling the job.
TEST(MultiThread, ZeroOrNegativeWorkersReturnAtOnceWithoutCallingTheJob) {
    for (int32_t workers : {0, -3}) {
        TMultiThread pool(workers);
        EXPECT_EQ(pool.WorkerCount(), 0);
        TCalls calls;
        pool.Run(RecordCall, &calls);
        EXPECT_EQ(calls.Finished.load(), 0);
    }
}

namespace {
// Shared by two back-to-back runs. The second job counts every time it sees the first job's total
// still below Workers.
struct TTwoRuns {
    std::atomic<int32_t> FirstDone{0};
    std::atomic<int32_t> SecondSawFirstUnfinished{0};
    std::atomic<int32_t> SecondDone{0};
    int32_t Workers = 0;
};
} // namespace

// Worker 0 of the first job sleeps 2 ms, so any overlap between runs would show up in the second
// job. The counters are reset each round, and after 20 rounds the overlap count must still be
// zero.
TEST(MultiThread, SuccessiveRunsWithDifferentJobsRunInOrderOnTheSameThreads) {
    TMultiThread pool(4);
    TTwoRuns state;
    state.Workers = 4;
    for (int round = 0; round < 20; ++round) {
        state.FirstDone = 0;
        state.SecondDone = 0;
        pool.Run(
            [](int32_t index, int32_t, void* data) {
                if (index == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                static_cast<TTwoRuns*>(data)->FirstDone++;
            },
            &state);
        pool.Run(
            [](int32_t, int32_t, void* data) {
                auto* s = static_cast<TTwoRuns*>(data);
                if (s->FirstDone.load() != s->Workers) s->SecondSawFirstUnfinished++;
                s->SecondDone++;
            },
            &state);
        EXPECT_EQ(state.FirstDone.load(), 4);
        EXPECT_EQ(state.SecondDone.load(), 4);
    }
    EXPECT_EQ(state.SecondSawFirstUnfinished.load(), 0);
}

// With three workers, each run adds 1 + 2 + 3 = 6, so 500 runs give 3000. Any missed or repeated
// call changes the sum.
TEST(MultiThread, ManyRunsReuseTheWorkersAndCountEveryCall) {
    TMultiThread pool(3);
    std::atomic<int64_t> sum{0};
    for (int run = 0; run < 500; ++run)
        pool.Run([](int32_t index, int32_t,
                    void* data) { *static_cast<std::atomic<int64_t>*>(data) += index + 1; },
                 &sum);
    EXPECT_EQ(sum.load(), 500 * (1 + 2 + 3));
}

TEST(MultiThread, DestroyingEndsEveryWorkerWhetherIdleOrNeverRun) {
    // Destruction joins every worker: returning at all shows they ended.
    for (int round = 0; round < 20; ++round) {
        { TMultiThread neverRun(4); }
        TMultiThread idle(4);
        TCalls calls;
        idle.Run(RecordCall, &calls);
        EXPECT_EQ(calls.Finished.load(), 4);
    }
}

TEST(MultiThread, ProcessorCountIsPositive) {
    EXPECT_GE(TMultiThread::ProcessorCount(), 1);
}

#if defined(__linux__)
// Linux keeps each worker on a processor of its own; Windows only takes a
// hint, so there is nothing to check there.
TEST(MultiThread, EveryWorkerKeepsToAProcessorOfItsOwn) {
    const int32_t processors = TMultiThread::ProcessorCount();
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // If the affinity mask is narrower than the processor count, pinning one worker per processor
    // cannot be checked, so the test is skipped.
    if (CPU_COUNT(&allowed) < processors) GTEST_SKIP() << "the process may not use every processor";
    TMultiThread pool(processors);
    std::vector<std::set<int32_t>> seen(static_cast<size_t>(processors));
    std::mutex lock;
    struct TRun {
        std::vector<std::set<int32_t>>* Seen;
        std::mutex* Lock;
    } run{&seen, &lock};
    // Twenty rounds give each worker many chances to show up on a second processor.
    for (int round = 0; round < 20; ++round)
        pool.Run(
            [](int32_t index, int32_t, void* data) {
                auto* r = static_cast<TRun*>(data);
                std::lock_guard<std::mutex> guard(*r->Lock);
                (*r->Seen)[size_t(index)].insert(sched_getcpu());
            },
            &run);
    std::set<int32_t> used;
    for (int32_t i = 0; i < processors; ++i) {
        // Each worker must report exactly one processor across all rounds, and the union of them
        // must hold one distinct processor per worker.
        EXPECT_EQ(seen[size_t(i)].size(), 1u) << "worker " << i << " moved between processors";
        used.insert(seen[size_t(i)].begin(), seen[size_t(i)].end());
    }
    EXPECT_EQ(used.size(), size_t(processors)) << "two workers share a processor";
}
#endif
