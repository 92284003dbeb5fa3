// Which TVTest the host talks to: its main window FViewerWnd and its process
// FViewerPid, guarded by FViewerLock. Every change bumps a generation, so a
// window search that ran while the record changed does not overwrite the
// newer state with what it found.
#pragma once

#include <cstdint>
#include <mutex>

#include "host/viewer/ViewerPlatform.h"

namespace qv {

struct TViewerSnapshot {
    TWindow Window = 0;
    uint32_t ProcessId = 0;
    uint64_t Generation = 0;
};

class TViewerRecord {
  public:
    TViewerSnapshot Snapshot();
    TWindow Window();
    uint32_t ProcessId();

    // The launcher and the watch thread record the process they look after.
    void SetProcessId(uint32_t processId);
    // Back to unknown (the power button).
    void Clear();
    // Back to unknown when the record still names that process (its end) or
    // that window (it has gone); a newer viewer's record is left alone.
    void ClearProcess(uint32_t processId);
    void ClearWindow(TWindow window);

    // The search found `window` of `processId`: recorded only when nothing
    // changed since `seen` was taken. True when recorded.
    bool Adopt(const TViewerSnapshot& seen, TWindow window, uint32_t processId);

  private:
    void ClearLocked();

    std::mutex FViewerLock;
    TWindow FViewerWnd = 0;
    uint32_t FViewerPid = 0;
    uint64_t FGeneration = 0;
};

} // namespace qv
