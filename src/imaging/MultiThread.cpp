/*
 * Each worker thread loops: it waits on its slot's StartEvent, calls the slot's job, then signals
 * DoneEvent. Run fills every slot, starts every worker and waits on each DoneEvent in turn.
 * Stopping clears RunFlag and signals StartEvent so that a waiting worker wakes and leaves.
 */
#include "imaging/MultiThread.h"

#include <system_error>

#include "imaging/Processors.h"

namespace qv {

// The flag is set under the mutex before the notify, so a Wait that has not begun yet still sees
// it.
void TAutoResetEvent::Signal() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FSignalled = true;
    }
    FCondition.notify_one();
}

void TAutoResetEvent::Wait() {
    std::unique_lock<std::mutex> lock(FMutex);
    // The predicate absorbs spurious wake-ups; clearing the flag afterwards gives the auto-reset.
    FCondition.wait(lock, [this] { return FSignalled; });
    FSignalled = false;
}

TWorkerThread::TWorkerThread(TWorkerSlot& slot)
    : FSlot(slot), FThread(&TWorkerThread::Execute, this) {}

TWorkerThread::~TWorkerThread() {
    if (FThread.joinable()) FThread.join();
}

void TWorkerThread::Execute() {
    // Written once before the first wait; Run reads it with relaxed order.
    FSlot.Processor.store(PlaceWorkerThread(FSlot.Index), std::memory_order_relaxed);
    // RunFlag starts at -1, so the loop runs until the destructor stores 0.
    while (FSlot.RunFlag.load() != 0) {
        FSlot.StartEvent.Wait();
        if (FSlot.RunFlag.load() == 0) break; // woken to stop
        FSlot.Job(FSlot.Index, FSlot.Count, FSlot.Data);
        FSlot.DoneEvent.Signal();
    }
}

TMultiThread::TMultiThread(int32_t workerCount) {
    const int32_t wanted = workerCount > 0 ? workerCount : 0;
    FSlots.reset(new TWorkerSlot[wanted]);
    for (int32_t i = 0; i < wanted; ++i) {
        FSlots[i].Index = i;
        FSlots[i].Count = wanted;
    }
    // When creating thread i fails, FCount stays at i and the later slots go unused.
    for (int32_t i = 0; i < wanted; ++i) {
        try {
            FSlots[i].Thread.reset(new TWorkerThread(FSlots[i]));
        } catch (const std::system_error&) {
            break;
        }
        FCount = i + 1;
    }
    // With fewer threads than asked for, the workers that run share the work
    // among themselves; they read Count only after their first start signal.
    for (int32_t i = 0; i < FCount; ++i)
        FSlots[i].Count = FCount;
}

TMultiThread::~TMultiThread() {
    for (int32_t i = 0; i < FCount; ++i) {
        FSlots[i].RunFlag.store(0);
        FSlots[i].StartEvent.Signal();
    }
    for (int32_t i = 0; i < FCount; ++i)
        FSlots[i].Thread.reset(); // joins
}

void TMultiThread::Run(TJobProc job, void* data) {
    const int32_t here = CurrentProcessor();
    int32_t last = -1;
    for (int32_t i = 0; i < FCount; ++i) {
        FSlots[i].Job = job;
        FSlots[i].Data = data;
        // Only the first worker on the caller's processor is deferred. For example, with the
        // caller on processor 2 and slot 1 placed there, slots 0, 2 and 3 are signalled, then slot
        // 1.
        if (here >= 0 && last < 0 && FSlots[i].Processor.load(std::memory_order_relaxed) == here)
            last = i;
        else
            FSlots[i].StartEvent.Signal();
    }
    if (last >= 0) FSlots[last].StartEvent.Signal();
    for (int32_t i = 0; i < FCount; ++i)
        FSlots[i].DoneEvent.Wait();
}

int32_t TMultiThread::ProcessorCount() {
    return SystemProcessorCount();
}

} // namespace qv
