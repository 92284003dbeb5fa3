// A thread that waits for one TVTest process to end and then forgets it
// (watch mode: a TVTest that the window search adopted).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "host/ViewerPlatform.h"
#include "host/ViewerRecord.h"

namespace qv {

class TTVTestWaitThread {
  public:
    // Starts at once. The record must outlive the thread.
    TTVTestWaitThread(TViewerRecord& record, std::unique_ptr<IProcessWait> process,
                      uint32_t processId);
    // Cancels the wait and joins the thread.
    ~TTVTestWaitThread();
    TTVTestWaitThread(const TTVTestWaitThread&) = delete;
    TTVTestWaitThread& operator=(const TTVTestWaitThread&) = delete;

    uint32_t ProcessId() const { return FProcessId; }
    bool Finished() const { return FFinished; }

  private:
    void Execute();

    TViewerRecord& FRecord;
    std::unique_ptr<IProcessWait> FProcess;
    uint32_t FProcessId;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

} // namespace qv
