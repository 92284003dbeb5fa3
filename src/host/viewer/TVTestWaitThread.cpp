#include "host/viewer/TVTestWaitThread.h"

namespace qv {

uint64_t AffinityToApply(uint32_t setting, uint64_t processMask) {
    return uint64_t(setting) & processMask;
}

TTVTestWaitThread::TTVTestWaitThread(TViewerRecord& record, std::unique_ptr<IProcessWait> process,
                                     uint32_t processId)
    : FRecord(record), FProcess(std::move(process)), FProcessId(processId),
      FThread([this] { Execute(); }) {}

TTVTestWaitThread::TTVTestWaitThread(TViewerRecord& record, IViewerPlatform& platform,
                                     TLaunchRequest request, TLaunchResult started)
    : FRecord(record), FThread([this, &platform, request = std::move(request), started] {
          Launch(platform, request, started);
          FFinished = true;
      }) {}

TTVTestWaitThread::~TTVTestWaitThread() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FCancelled = true;
        if (FProcess) FProcess->Cancel();
    }
    FThread.join();
}

void TTVTestWaitThread::Execute() {
    // The search recorded the process when it adopted the window; setting it
    // again here could bring back a viewer forgotten in the meantime.
    // Cancelled at exit: the host goes away, the record with it.
    if (FProcess->Wait()) FRecord.ClearProcess(FProcessId);
    FFinished = true;
}

void TTVTestWaitThread::Launch(IViewerPlatform& platform, const TLaunchRequest& request,
                               const TLaunchResult& started) {
    std::unique_ptr<ILaunchedProcess> process =
        platform.StartProcess(request.CommandLine, request.CurrentDir);
    if (started) started->set_value(process != nullptr);
    if (!process) return; // the next "power on" tries again
    FProcessId = process->ProcessId();
    FRecord.SetProcessId(FProcessId);
    uint64_t processMask = 0;
    if (process->GetAffinityMask(processMask))
        if (uint64_t mask = AffinityToApply(request.AffinityMask, processMask))
            process->SetAffinityMask(mask); // a refusal changes nothing
    if (Adopt(std::move(process))) Execute();
}

bool TTVTestWaitThread::Adopt(std::unique_ptr<IProcessWait> process) {
    std::lock_guard<std::mutex> lock(FLock);
    FProcess = std::move(process);
    return !FCancelled;
}

} // namespace qv
