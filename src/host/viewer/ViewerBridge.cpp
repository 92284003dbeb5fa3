/*
 * Connects the host to a running TVTest through two registered window messages and the shared
 * block. GetViewerWindow resolves the target from the record, falling back to a window search
 * whose find is kept only if the record did not change meanwhile. SelectChannel and SelectFile
 * write arguments into the block and then send commands, all under FCommandLock so no other
 * sequence overwrites the block between write and send. Wait threads, whether watching or
 * launching, are kept in FWatchThreads and pruned whenever a new one is added.
 */
#include "host/viewer/ViewerBridge.h"

#include <future>

#include "base/Errors.h"
#include "base/Path.h"
#include "base/TextConv.h"
#include "catalogue/BonDriverManager.h"
#include "host/viewer/ChannelMatch.h"
#include "host/viewer/FileDropRecord.h"
#include "host/viewer/ViewerCodes.h"

namespace qv {

namespace {

constexpr const char* ViewerWindowClass = "TVTest Window";
// TVTest needs a moment after a driver switch before it takes a channel.
constexpr int SwitchSettleMs = 500;

// Hidden or owned windows of the class are skipped; only a visible, unowned top-level window of
// TVTest's class is a candidate.
bool Qualifies(const TTopWindow& w) {
    return w.ClassName == ViewerWindowClass && !w.HasOwner && w.Visible;
}

} // namespace

// Construction never fails; Ready reports whether the block mapped and both registrations returned
// nonzero.
TViewerBridge::TViewerBridge(IViewerPlatform& platform, const IDriverCatalogue& catalogue)
    : FPlatform(platform), FCatalogue(catalogue), FBlock(platform.SharedBlock(), SharedBlockSize),
      FViewerMsg(platform.RegisterMessage(MessageName)),
      FTvtPlayMsg(platform.RegisterMessage(TvtPlayMessageName)) {}

// Clearing destroys each wait thread, whose destructor cancels its wait and joins, so no thread
// touches FRecord once the bridge is gone.
TViewerBridge::~TViewerBridge() {
    std::lock_guard<std::mutex> lock(FWatchLock);
    FWatchThreads.clear();
}

bool TViewerBridge::Ready() const {
    return FBlock.Valid() && FViewerMsg != 0 && FTvtPlayMsg != 0;
}

TWindow TViewerBridge::GetViewerWindow() {
    TViewerSnapshot seen = FRecord.Snapshot();
    if (seen.Window != 0) {
        if (FPlatform.WindowExists(seen.Window)) return seen.Window;
        // TVTest has gone and its watch thread has not noticed yet, or it
        // could not be watched at all: start over.
        FRecord.ClearWindow(seen.Window);
        // A fresh snapshot is taken because another thread may have adopted a window in the
        // meantime. That window is returned, and the new generation is what a search would have to
        // match.
        seen = FRecord.Snapshot();
        if (seen.Window != 0) return seen.Window;
    }
    return SearchViewerWindow(seen);
}

TWindow TViewerBridge::SearchViewerWindow(const TViewerSnapshot& seen) {
    TTopWindow found;
    FPlatform.EnumTopLevelWindows([&](const TTopWindow& w) {
        // When a process is already recorded (launched, window not yet seen), only its windows
        // count; otherwise the first qualifying window in enumeration order wins.
        if (!Qualifies(w) || (seen.ProcessId != 0 && w.ProcessId != seen.ProcessId)) return true;
        found = w;
        return false;
    });
    // Nothing usable was found, so whatever the record holds now is returned: 0 when no viewer is
    // known.
    if (found.Handle == 0 || found.ProcessId == 0) return FRecord.Window();
    // A process found by the launcher is already watched; one started by
    // hand is watched from now on.
    bool adopted = FRecord.Adopt(seen, found.Handle, found.ProcessId);
    if (adopted && seen.ProcessId == 0) StartWatch(found.ProcessId);
    return FRecord.Window();
}

void TViewerBridge::StartWatch(uint32_t processId) {
    std::unique_ptr<IProcessWait> process = FPlatform.OpenProcessForWait(processId);
    // A process that cannot be opened goes unwatched; a later GetViewerWindow finds its window
    // gone through WindowExists.
    if (!process) return;
    KeepWaitThread(std::make_unique<TTVTestWaitThread>(FRecord, std::move(process), processId));
}

bool TViewerBridge::LaunchViewer(TLaunchRequest request) {
    auto started = std::make_shared<std::promise<bool>>();
    std::future<bool> result = started->get_future();
    KeepWaitThread(
        std::make_unique<TTVTestWaitThread>(FRecord, FPlatform, std::move(request), started));
    // Blocks until the launch thread has called StartProcess and set the promise; the thread
    // itself goes on to wait for TVTest.
    return result.get();
}

void TViewerBridge::KeepWaitThread(std::unique_ptr<TTVTestWaitThread> thread) {
    std::lock_guard<std::mutex> lock(FWatchLock);
    // Finished threads have left their bodies, so destroying them here joins at once.
    FWatchThreads.remove_if([](const auto& t) { return t->Finished(); });
    FWatchThreads.push_back(std::move(thread));
}

intptr_t TViewerBridge::SendViewerCommand(TWindow viewer, int32_t code, intptr_t lParam) {
    // The command code travels in wParam; the result is the handler's reply, 0 when no window
    // answers.
    return FPlatform.SendToWindow(viewer, FViewerMsg, static_cast<uintptr_t>(code), lParam);
}

intptr_t TViewerBridge::SendTvtPlay(TWindow viewer, int32_t code, intptr_t lParam) {
    return FPlatform.SendToWindow(viewer, FTvtPlayMsg, static_cast<uintptr_t>(code), lParam);
}

std::string TViewerBridge::ReadDriverPath(TWindow viewer) {
    // The plug-in answers by writing the path into the block, which is read back up to
    // DriverPathCapacity units.
    SendViewerCommand(viewer, CMD_GET_DRIVER_PATH, 0);
    return Utf16ToUtf8(FBlock.ReadString(DriverPathCapacity));
}

std::optional<TViewerState> TViewerBridge::ReadViewerState(TWindow viewer) {
    if (!FBlock.Valid()) return std::nullopt;
    std::lock_guard<std::mutex> lock(FCommandLock);
    // Any reply other than 1 leaves the block unread.
    if (SendViewerCommand(viewer, CMD_GET_STATE, 0) != 1) return std::nullopt;
    // The decoder checks the bytes left after StateOffset against its own record size.
    return DecodeViewerState(FBlock.Data() + StateOffset, FBlock.Size() - StateOffset);
}

bool TViewerBridge::SelectChannel(int32_t kind, int32_t position) {
    TWindow viewer = GetViewerWindow();
    if (viewer == 0 || !FBlock.Valid()) return false;
    std::lock_guard<std::mutex> lock(FCommandLock);
    const int32_t n = FCatalogue.DriverCount(kind);
    const std::string currentPath = ReadDriverPath(viewer);

    // The driver TVTest has now is tried first, without a switch.
    const TBonDriverInfo* current = nullptr;
    // The path comparison is exact, so letter case counts. If the loaded driver is not in the
    // list, every candidate is tried with a switch.
    for (int32_t i = 0; i < n && !current; ++i) {
        const TBonDriverInfo* d = FCatalogue.GetDriver(kind, i);
        if (d && d->FDriverPath == currentPath) current = d;
    }
    // Each pass tries one driver: first the current one without CMD_SET_DRIVER, then the catalogue
    // entries in order. i advances only when an entry is taken, so with n=3 and the current driver
    // at index 1, the passes run current, 0, 1, 2.
    for (int32_t i = 0; i < n;) {
        bool ok = true;
        if (!current) {
            current = FCatalogue.GetDriver(kind, i++);
            // A null entry is skipped without any send.
            if (!current) continue;
            FBlock.WriteString(Utf8ToUtf16(current->FDriverPath));
            // A zero reply means TVTest refused the driver, and the channel step is skipped for
            // it.
            ok = SendViewerCommand(viewer, CMD_SET_DRIVER, 0) != 0;
        }
        if (ok) {
            const TChannelInfo* channel = FCatalogue.GetChannel(kind, position);
            // This throws on the first pass whose driver was accepted, since the channel lookup
            // does not depend on the driver; the lock_guard releases FCommandLock on the way out.
            if (!channel)
                throw EQuorvaneError("channel " + std::to_string(position) +
                                     " is outside the channel list of space " +
                                     std::to_string(kind));
            // The space is this driver's space of the kind, or -1 when it has none.
            FBlock.WriteInt32(TuningSpaceOffset, SpaceOfKind(*current, kind));
            FBlock.WriteInt32(ChannelOffset, channel->FChannelIndex);
            // The pause happens before every channel send, including when the driver was not
            // switched.
            FPlatform.SleepMs(SwitchSettleMs);
            if (SendViewerCommand(viewer, CMD_SET_CHANNEL, 0) != 0) return true;
        }
        // A failure at either step moves on to the next catalogue entry.
        current = nullptr;
    }
    // Every driver was tried and none took the channel; with n=0 this is reached at once.
    return false;
}

void TViewerBridge::SelectFile(int32_t index,
                               const std::function<std::string(int32_t)>& filePathOfRow) {
    TWindow viewer = GetViewerWindow();
    if (viewer == 0 || !FBlock.Valid()) return;
    std::lock_guard<std::mutex> lock(FCommandLock);
    // Only the file name is compared, so a pipe driver loaded from any folder counts as already
    // selected.
    if (ExtractFileName(ReadDriverPath(viewer)) != PipeDriverName) {
        FBlock.WriteString(Utf8ToUtf16(PipeDriverName));
        // If TVTest refuses the pipe driver, no file is dropped.
        if (SendViewerCommand(viewer, CMD_SET_DRIVER, 0) == 0) return;
        // Space 0, channel 0 are set on the pipe driver before the drop.
        FBlock.WriteInt32(TuningSpaceOffset, 0);
        FBlock.WriteInt32(ChannelOffset, 0);
        SendViewerCommand(viewer, CMD_SET_CHANNEL, 0);
        FPlatform.SleepMs(SwitchSettleMs);
    }
    // The path is asked for only now, and that call may throw. The drop is posted rather than
    // sent, so this returns before TVTest opens the file.
    FPlatform.PostDropFiles(viewer, BuildFileDropRecord(filePathOfRow(index)));
}

} // namespace qv
