// Everything the host asks of the running TVTest: finding its window, the
// "Halvexa" and "TvtPlayRemocon" messages, and the two sequences that go
// through the shared block, channel selection and file playback.
//
// Locks: the record's FViewerLock guards single reads and writes of the
// window and process and is never held across a send. FCommandLock keeps
// the sequences that write the shared block and send to the viewer from
// overlapping; it may be held while the file list is asked for a path (the
// list lock is never held while waiting for this one).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue/DriverCatalogue.h"
#include "host/viewer/SharedBlock.h"
#include "host/viewer/TVTestWaitThread.h"
#include "host/viewer/ViewerPlatform.h"
#include "host/viewer/ViewerRecord.h"
#include "host/viewer/ViewerState.h"

namespace qv {

class TViewerBridge {
  public:
    // Registers the two messages. The platform and the catalogue must
    // outlive the bridge.
    TViewerBridge(IViewerPlatform& platform, const IDriverCatalogue& catalogue);
    // Cancels and joins the watch threads.
    ~TViewerBridge();
    TViewerBridge(const TViewerBridge&) = delete;
    TViewerBridge& operator=(const TViewerBridge&) = delete;

    // TVTest's main window, searched when not known yet; 0 when none runs.
    // A remembered window that has gone is forgotten and searched again.
    TWindow GetViewerWindow();

    // "Halvexa" (FViewerMsg) and "TvtPlayRemocon" (FTvtPlayMsg), sent and waited for.
    intptr_t SendViewerCommand(TWindow viewer, int32_t code, intptr_t lParam);
    intptr_t SendTvtPlay(TWindow viewer, int32_t code, intptr_t lParam);

    // Tunes TVTest to the channel at `position` of the catalogue's list of
    // that kind, switching BonDrivers when the current one cannot. Throws
    // EQuorvaneError when the position is outside the list. True when TVTest
    // took the channel.
    bool SelectChannel(int32_t kind, int32_t position);
    // The plug-in's state record; empty when the plug-in does not answer the
    // state command (none, or an older one).
    std::optional<TViewerState> ReadViewerState(TWindow viewer);
    // Switches TVTest to the pipe BonDriver and drops the file of row
    // `index` of the file list on it. The path comes from filePathOfRow,
    // which throws for a row outside the list.
    void SelectFile(int32_t index, const std::function<std::string(int32_t)>& filePathOfRow);

    // Starts TVTest on a wait thread of its own ("power on" without a
    // viewer); its window is found by a later GetViewerWindow. Waits until
    // the process has started: false when it could not be.
    bool LaunchViewer(TLaunchRequest request);

    TViewerRecord& Record() { return FRecord; }
    uint32_t ViewerMsg() const { return FViewerMsg; }
    uint32_t TvtPlayMsg() const { return FTvtPlayMsg; }
    // False when the shared block or a message could not be set up: then
    // channel and file selection cannot work.
    bool Ready() const;

  private:
    TWindow SearchViewerWindow(const TViewerSnapshot& seen);
    void StartWatch(uint32_t processId);
    void KeepWaitThread(std::unique_ptr<TTVTestWaitThread> thread);
    std::string ReadDriverPath(TWindow viewer); // FCommandLock held

    IViewerPlatform& FPlatform;
    const IDriverCatalogue& FCatalogue;
    TViewerRecord FRecord;
    TSharedBlockView FBlock;
    uint32_t FViewerMsg;
    uint32_t FTvtPlayMsg;
    std::mutex FCommandLock;
    std::mutex FWatchLock;
    std::list<std::unique_ptr<TTVTestWaitThread>>
        FWatchThreads; // finished ones go at the next start
};

} // namespace qv
