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
    FRecord.SetProcessId(FProcessId);
    // Cancelled at exit: the host goes away, the record with it.
    if (FProcess->Wait()) FRecord.ClearProcess(FProcessId);
    FFinished = true;
}

} // namespace qv
