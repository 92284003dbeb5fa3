// A thread that looks after one TVTest process until it ends and then
// forgets it. Watch mode: a TVTest that the window search adopted. Launch
// mode: the thread starts TVTest itself, records it and places it on the
// processors the user chose.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/viewer/ViewerPlatform.h"
#include "host/viewer/ViewerRecord.h"

namespace qv {

// What launch mode starts.
struct TLaunchRequest {
    std::string CommandLine;
    std::string CurrentDir;    // empty: the host's own
    uint32_t AffinityMask = 0; // the "AffinityMask" setting; 0 leaves the affinity alone
};

// Told whether the launched process started, for whoever waits for that.
using TLaunchResult = std::shared_ptr<std::promise<bool>>;

// The affinity to set: the setting AND the process's mask; 0 when nothing is
// to be set (no setting, or none of its processors is the process's).
uint64_t AffinityToApply(uint32_t setting, uint64_t processMask);

class TTVTestWaitThread {
  public:
    // Watch mode; starts at once. The record must outlive the thread.
    TTVTestWaitThread(TViewerRecord& record, std::unique_ptr<IProcessWait> process,
                      uint32_t processId);
    // Launch mode; starts at once. A TVTest that cannot be started is
    // forgotten (and Started told). The record and the platform must outlive the thread.
    TTVTestWaitThread(TViewerRecord& record, IViewerPlatform& platform, TLaunchRequest request,
                      TLaunchResult started = nullptr);
    // Stops waiting and joins the thread; TVTest itself runs on.
    ~TTVTestWaitThread();
    TTVTestWaitThread(const TTVTestWaitThread&) = delete;
    TTVTestWaitThread& operator=(const TTVTestWaitThread&) = delete;

    bool Finished() const { return FFinished; }

  private:
    void Execute();
    void Launch(IViewerPlatform& platform, const TLaunchRequest& request,
                const TLaunchResult& started);
    // Hands the process to the wait; false when the thread was cancelled meanwhile.
    bool Adopt(std::unique_ptr<IProcessWait> process);

    TViewerRecord& FRecord;
    std::mutex FLock; // FProcess and FCancelled, between the thread and the destructor
    std::unique_ptr<IProcessWait> FProcess;
    bool FCancelled = false;
    uint32_t FProcessId = 0;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

} // namespace qv
