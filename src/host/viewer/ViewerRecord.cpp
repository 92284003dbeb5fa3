/*
 * Holds the viewer's window and process under FViewerLock, taking the lock once per read or write.
 * Every change goes through a path that increments FGeneration, so Adopt can compare a snapshot's
 * generation and refuse a search result that a newer change has overtaken.
 */
#include "host/viewer/ViewerRecord.h"

namespace qv {

TViewerSnapshot TViewerRecord::Snapshot() {
    std::lock_guard<std::mutex> lock(FViewerLock);
    // The three fields are read under one lock, so a snapshot never pairs one viewer's window with
    // another's process.
    return {FViewerWnd, FViewerPid, FGeneration};
}

TWindow TViewerRecord::Window() {
    return Snapshot().Window;
}
uint32_t TViewerRecord::ProcessId() {
    return Snapshot().ProcessId;
}

void TViewerRecord::SetProcessId(uint32_t processId) {
    std::lock_guard<std::mutex> lock(FViewerLock);
    FViewerPid = processId;
    ++FGeneration;
}

void TViewerRecord::Clear() {
    std::lock_guard<std::mutex> lock(FViewerLock);
    ClearLocked();
}

void TViewerRecord::ClearProcess(uint32_t processId) {
    std::lock_guard<std::mutex> lock(FViewerLock);
    // Comparing first lets an old watch thread finish without wiping a newer viewer. For example,
    // pid 100 ending while the record holds 200 changes nothing.
    if (FViewerPid == processId) ClearLocked();
}

void TViewerRecord::ClearWindow(TWindow window) {
    std::lock_guard<std::mutex> lock(FViewerLock);
    if (FViewerWnd == window) ClearLocked();
}

bool TViewerRecord::Adopt(const TViewerSnapshot& seen, TWindow window, uint32_t processId) {
    std::lock_guard<std::mutex> lock(FViewerLock);
    // Take a snapshot at generation 3; a Clear meanwhile makes it 4, so the search's find is
    // dropped and false returned.
    if (FGeneration != seen.Generation) return false;
    FViewerWnd = window;
    FViewerPid = processId;
    ++FGeneration;
    return true;
}

void TViewerRecord::ClearLocked() {
    FViewerWnd = 0;
    FViewerPid = 0;
    ++FGeneration;
}

} // namespace qv
