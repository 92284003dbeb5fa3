// A fixed pool of worker threads that runs one job on all of them at once and
// returns when every worker has finished it. Threads are made once per pool;
// a run costs one signal and one wait per worker in each direction.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "imglib/JobProc.h"

namespace qv {

// Auto-reset event: a binary semaphore. Signal releases one Wait (the current
// or the next one); signals do not add up beyond one.
class TAutoResetEvent {
  public:
    void Signal();
    void Wait();

  private:
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FSignalled = false;
};

class TWorkerThread;

// What one worker shares with the pool.
struct TWorkerSlot {
    std::atomic<int32_t> RunFlag{-1}; // cleared to 0 to make the worker end
    int32_t Index = 0;
    int32_t Count = 0;
    TJobProc Job = nullptr; // set by each run, before StartEvent
    void* Data = nullptr;
    TAutoResetEvent StartEvent; // a run, or the wake-up for stopping
    TAutoResetEvent DoneEvent;  // the worker's call of the job has returned
    std::unique_ptr<TWorkerThread> Thread;
    std::atomic<int32_t> Processor{-1}; // where the worker is kept once it has started; -1 unknown
};

// The thread of one slot, started at once. The pool joins it when it ends the
// worker, so the slot outlives the thread.
class TWorkerThread {
  public:
    explicit TWorkerThread(
        TWorkerSlot& slot); // throws std::system_error when no thread can be made
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

  private:
    void Execute();

    TWorkerSlot& FSlot;
    std::thread FThread;
};

class TMultiThread {
  public:
    // Makes and starts `workerCount` workers (negative counts as 0). When the
    // system refuses a thread the pool keeps the workers it could start.
    explicit TMultiThread(int32_t workerCount);
    ~TMultiThread();
    TMultiThread(const TMultiThread&) = delete;
    TMultiThread& operator=(const TMultiThread&) = delete;

    // Calls job(index, count, data) once on every worker and returns when all
    // calls have returned. One caller at a time. The worker kept on the
    // caller's processor is started last: started earlier, it would take that
    // processor from the caller before the others were started.
    void Run(TJobProc job, void* data);
    int32_t WorkerCount() const { return FCount; }

    // The processor count the system reports: the size owners give their pools.
    static int32_t ProcessorCount();

  private:
    int32_t FCount = 0;
    std::unique_ptr<TWorkerSlot[]> FSlots;
};

} // namespace qv
