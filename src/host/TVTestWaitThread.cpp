#include "host/TVTestWaitThread.h"

namespace qv {

TTVTestWaitThread::TTVTestWaitThread(TViewerRecord& record, std::unique_ptr<IProcessWait> process,
                                     uint32_t processId)
    : FRecord(record), FProcess(std::move(process)), FProcessId(processId),
      FThread([this] { Execute(); }) {}

TTVTestWaitThread::~TTVTestWaitThread() {
    FProcess->Cancel();
    FThread.join();
}

void TTVTestWaitThread::Execute() {
    // The search recorded the process when it adopted the window; setting it
    // again here could bring back a viewer forgotten in the meantime.
    // Cancelled at exit: the host goes away, the record with it.
    if (FProcess->Wait()) FRecord.ClearProcess(FProcessId);
    FFinished = true;
}

} // namespace qv
