// A TVTest with our plug-in as the host sees it, behind the viewer platform:
// top-level windows, the two registered messages answered like the plug-in
// and TvtPlay would, the shared block, drops and process waits. Everything
// the host does to it is written to Log() as short lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/TextConv.h"
#include "catalogue/BonDriverManager.h"
#include "host/viewer/FileDropRecord.h"
#include "host/app/HostActions.h"
#include "host/lists/ListReplies.h"
#include "host/viewer/SharedBlock.h"
#include "host/viewer/ViewerCodes.h"
#include "host/viewer/ViewerPlatform.h"

namespace qvtest {

using namespace qv;

// RegisterMessage returns these numbers for the plug-in's and the playback plug-in's message
// names, and SendToWindow tells the two apart by them.
constexpr uint32_t FakeViewerMsg = 0xC101;
constexpr uint32_t FakeTvtPlayMsg = 0xC102;

class TFakeProcessWait;

// Scripted platform: the public fields set the viewer's answers before a call, and each action the
// host takes is appended as a short line to the log. FLock guards the log, the drops, the
// open-wait count and the set of ended processes, because host code may call in from other threads
// while a test reads them.
class TFakeViewerPlatform : public IViewerPlatform {
  public:
    // The TVTest being talked to.
    std::string DriverPath = "C:\\TVTest\\BonDriver_T.dll";
    std::set<std::string> RefusedDrivers; // CMD_SET_DRIVER answers 0
    // Tuning spaces (as sent at offset 0) whose CMD_SET_CHANNEL answers 0.
    std::set<int32_t> RefusedSpaces;
    // False makes every plug-in message answer 0, as if the window had no plug-in.
    bool PluginLoaded = true;
    bool PluginAnswersState = true; // false: a plug-in that predates CMD_GET_STATE
    // What CMD_GET_STATE writes (Size is filled in).
    ViewerStateRecord State = {0, 50, 0, 0, 0, 14, 1024, 32736, 32736, 0, 0, 0, u"ＮＨＫ", u""};
    // False makes every playback message answer 0.
    bool TvtPlayLoaded = true;
    // Returned as they are by the duration and position queries.
    int32_t Duration = 3600000;
    int32_t Position = 1234;
    // False makes SharedBlock() return null.
    bool SharedBlockAvailable = true;
    // SleepMs really waits this long (to let other threads run meanwhile).
    int RealSleepMs = 0;

    // Listed in this order by EnumTopLevelWindows.
    std::vector<TTopWindow> Windows;
    // For these, WindowExists is false and SendToWindow answers 0 without a log line.
    std::set<TWindow> DeadWindows;
    // OpenProcessForWait returns null for these ids.
    std::set<uint32_t> UnopenableProcesses;

    // StartProcess: false makes it fail; the id of the next process started;
    // the affinity mask a new process gets (0: it cannot be read); whether
    // setting one succeeds.
    bool CanStartProcesses = true;
    // Raised only by a successful start, so successive processes get 100, 101 and so on.
    uint32_t NextProcessId = 100;
    uint64_t NewProcessAffinity = 15;
    bool AffinityAccepted = true;

    // Appends a window owned by pid and returns the handle, so a test can add and keep it in one
    // line; the defaults describe a visible, unowned main window.
    TWindow AddViewerWindow(TWindow handle, uint32_t pid, bool visible = true, bool owned = false,
                            const std::string& className = "TVTest Window") {
        Windows.push_back({handle, className, owned, visible, pid});
        return handle;
    }

    // Returns a copy taken under the lock, so a test may read it while host threads keep writing.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(FLock);
        return FLog;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> lock(FLock);
        FLog.clear();
    }
    // Each record as passed to PostDropFiles, in call order.
    std::vector<std::vector<uint8_t>> Drops() {
        std::lock_guard<std::mutex> lock(FLock);
        return FDrops;
    }
    // Direct access, without the lock, to the bytes that SharedBlock() and the plug-in commands
    // use.
    std::vector<uint8_t>& Block() { return FBlock; }
    // Not guarded by the lock.
    int EnumerationCount() const { return FEnumerations; }

    // The process ends: its pending waits return.
    void EndProcess(uint32_t pid);
    // Number of waits open right now.
    int OpenWaits();

    // Any other name gets 0.
    uint32_t RegisterMessage(const std::string& name) override {
        return name == MessageName          ? FakeViewerMsg
               : name == TvtPlayMessageName ? FakeTvtPlayMsg
                                            : 0;
    }
    // Stops at the first window for which visit returns false.
    void EnumTopLevelWindows(const std::function<bool(const TTopWindow&)>& visit) override {
        ++FEnumerations;
        for (const auto& w : Windows)
            if (!visit(w)) return;
    }
    bool WindowExists(TWindow window) override { return DeadWindows.count(window) == 0; }
    intptr_t SendToWindow(TWindow window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) override;
    // Logs the drop, keeps the record, and always reports success.
    bool PostDropFiles(TWindow window, const std::vector<uint8_t>& record) override {
        std::lock_guard<std::mutex> lock(FLock);
        FLog.push_back("drop " + std::to_string(window));
        FDrops.push_back(record);
        return true;
    }
    std::unique_ptr<IProcessWait> OpenProcessForWait(uint32_t processId) override;
    // Logs the requested time but really sleeps only RealSleepMs, so tests run fast while each
    // wait still shows in the log.
    void SleepMs(int ms) override {
        Write("sleep " + std::to_string(ms));
        if (RealSleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(RealSleepMs));
    }
    uint8_t* SharedBlock() override { return SharedBlockAvailable ? FBlock.data() : nullptr; }
    std::unique_ptr<ILaunchedProcess> StartProcess(const std::string& commandLine,
                                                   const std::string& currentDir) override;

  private:
    friend class TFakeProcessWait;
    friend class TFakeLaunchedProcess;
    // Every log line goes through here under FLock.
    void Write(const std::string& line) {
        std::lock_guard<std::mutex> lock(FLock);
        FLog.push_back(line);
    }
    intptr_t PlugIn(int32_t code, intptr_t lParam);
    intptr_t TvtPlay(int32_t code, intptr_t lParam);

    // FEnded wakes blocked waits when a process ends or a wait is cancelled.
    std::mutex FLock;
    std::condition_variable FEnded;
    std::set<uint32_t> FEndedProcesses;
    int FOpenWaits = 0;
    std::vector<std::string> FLog;
    std::vector<std::vector<uint8_t>> FDrops;
    // SharedBlockSize zero-filled bytes.
    std::vector<uint8_t> FBlock = std::vector<uint8_t>(SharedBlockSize);
    int FEnumerations = 0;
};

// Blocks on the platform's condition variable until its pid is among the ended processes or it is
// cancelled.
class TFakeProcessWait : public IProcessWait {
  public:
    TFakeProcessWait(TFakeViewerPlatform& platform, uint32_t pid)
        : FPlatform(platform), FPid(pid) {}
    // FOpenWaits stays raised while the thread is blocked, so OpenWaits tells a test how many
    // waits are pending. The result is true when the process ended and false when the wait was
    // cancelled; if both happened, the cancel decides.
    bool Wait() override {
        std::unique_lock<std::mutex> lock(FPlatform.FLock);
        ++FPlatform.FOpenWaits;
        FPlatform.FEnded.wait(lock,
                              [&] { return FCancelled || FPlatform.FEndedProcesses.count(FPid); });
        --FPlatform.FOpenWaits;
        return !FCancelled;
    }
    // The flag is set under the lock before notify_all, so a waiter cannot test the predicate
    // between the two and miss the wake-up.
    void Cancel() override {
        std::lock_guard<std::mutex> lock(FPlatform.FLock);
        FCancelled = true;
        FPlatform.FEnded.notify_all();
    }

  private:
    TFakeViewerPlatform& FPlatform;
    uint32_t FPid;
    // Written by Cancel and read by the wait predicate, both under FLock.
    bool FCancelled = false;
};

// A process started through the fake: waited for like a watched one, its
// affinity changes written to the log.
class TFakeLaunchedProcess : public ILaunchedProcess {
  public:
    // Wraps an ordinary fake wait on its pid, so EndProcess ends it too.
    TFakeLaunchedProcess(TFakeViewerPlatform& platform, uint32_t pid)
        : FPlatform(platform), FWait(platform, pid), FPid(pid) {}
    bool Wait() override { return FWait.Wait(); }
    void Cancel() override { FWait.Cancel(); }
    uint32_t ProcessId() const override { return FPid; }
    bool GetAffinityMask(uint64_t& mask) override {
        mask = FPlatform.NewProcessAffinity;
        return mask != 0;
    }
    // The requested mask is logged even when AffinityAccepted makes the call fail.
    bool SetAffinityMask(uint64_t mask) override {
        FPlatform.Write("affinity " + std::to_string(mask));
        return FPlatform.AffinityAccepted;
    }

  private:
    TFakeViewerPlatform& FPlatform;
    TFakeProcessWait FWait;
    uint32_t FPid;
};

inline std::unique_ptr<ILaunchedProcess>
TFakeViewerPlatform::StartProcess(const std::string& commandLine, const std::string& currentDir) {
    // Logged before CanStartProcesses is checked, so a failed start still shows its command line;
    // an id is used only on success.
    Write("start " + commandLine + " in " + currentDir);
    if (!CanStartProcesses) return nullptr;
    return std::make_unique<TFakeLaunchedProcess>(*this, NextProcessId++);
}

// The end stays recorded, so a wait opened later for the same pid returns at once. Each woken wait
// checks its own pid.
inline void TFakeViewerPlatform::EndProcess(uint32_t pid) {
    std::lock_guard<std::mutex> lock(FLock);
    FEndedProcesses.insert(pid);
    FEnded.notify_all();
}

inline int TFakeViewerPlatform::OpenWaits() {
    std::lock_guard<std::mutex> lock(FLock);
    return FOpenWaits;
}

inline std::unique_ptr<IProcessWait> TFakeViewerPlatform::OpenProcessForWait(uint32_t processId) {
    // Unopenable ids return null without a log line.
    if (UnopenableProcesses.count(processId)) return nullptr;
    Write("watch " + std::to_string(processId));
    return std::make_unique<TFakeProcessWait>(*this, processId);
}

inline intptr_t TFakeViewerPlatform::SendToWindow(TWindow window, uint32_t message,
                                                  uintptr_t wParam, intptr_t lParam) {
    // Dead windows answer 0 silently. The two registered messages go to the plug-in or playback
    // fake, with wParam as the command code. Any other message is logged by number and answers 0.
    if (DeadWindows.count(window)) return 0;
    if (message == FakeViewerMsg)
        return PluginLoaded ? PlugIn(static_cast<int32_t>(wParam), lParam) : 0;
    if (message == FakeTvtPlayMsg)
        return TvtPlayLoaded ? TvtPlay(static_cast<int32_t>(wParam), lParam) : 0;
    Write("message " + std::to_string(message));
    return 0;
}

// Plays the plug-in's side of each command: it reads the arguments the host wrote into the block
// and writes replies where the host reads them.
inline intptr_t TFakeViewerPlatform::PlugIn(int32_t code, intptr_t lParam) {
    TSharedBlockView block(FBlock.data(), FBlock.size());
    switch (code) {
    case CMD_BUTTON_DOWN:
        Write("button " + std::to_string(lParam));
        return 1;
    case CMD_GET_STATE: {
        Write("state");
        if (!PluginAnswersState) return 0;
        // Copies the configured record and sets Size. It writes the driver path as UTF-16 cut to
        // DriverPathCapacity - 1 units, so the array's last unit stays as State had it.
        ViewerStateRecord record = State;
        record.Size = sizeof record;
        const std::u16string path = Utf8ToUtf16(DriverPath).substr(0, DriverPathCapacity - 1);
        std::copy(path.begin(), path.end(), record.DriverPath);
        std::memcpy(FBlock.data() + StateOffset, &record, sizeof record);
        return 1;
    }
    case CMD_CLOSE:
        Write("close");
        return 1;
    case CMD_SET_DRIVER: {
        // A refused path is logged but leaves DriverPath unchanged.
        std::string path = Utf16ToUtf8(block.ReadString(SharedBlockSize / 2));
        Write("set-driver " + path);
        if (RefusedDrivers.count(path)) return 0;
        DriverPath = path;
        return 1;
    }
    case CMD_GET_DRIVER_PATH: {
        Write("get-driver");
        block.WriteString(Utf8ToUtf16(DriverPath));
        // The answer is the UTF-8 byte length, not the number of UTF-16 units written; the two are
        // equal only for an ASCII path.
        return static_cast<intptr_t>(DriverPath.size());
    }
    case CMD_SET_CHANNEL: {
        // The space and the channel are 32-bit ints at offsets 0 and 4, and only the space is
        // checked against RefusedSpaces.
        int32_t space = block.ReadInt32(0), channel = block.ReadInt32(4);
        Write("set-channel " + std::to_string(space) + " " + std::to_string(channel));
        return RefusedSpaces.count(space) ? 0 : 1;
    }
    case CMD_SET_VOLUME:
        Write("volume " + std::to_string(lParam));
        return 1;
    default:
        Write("code " + std::to_string(code));
        return 0;
    }
}

// Duration and position are returned directly as the message result. A seek logs its target and
// answers 0, and unknown codes answer 0 without a log line.
inline intptr_t TFakeViewerPlatform::TvtPlay(int32_t code, intptr_t lParam) {
    switch (code) {
    case TVTPLAY_GET_DURATION:
        Write("duration?");
        return Duration;
    case TVTPLAY_GET_POSITION:
        Write("position?");
        return Position;
    case TVTPLAY_SEEK:
        Write("seek " + std::to_string(lParam));
        return 0;
    default:
        return 0;
    }
}

// A catalogue of drivers and channels given by the test.
class TFakeCatalogue : public IDriverCatalogue {
  public:
    // Indexes 0, 1 and 2 follow the order of AddDriver's terrestrial, bs and cs parameters.
    std::vector<TBonDriverInfo> Drivers[3];
    std::vector<TChannelInfo> Channels[3];

    // The driver is listed under each kind whose space is 0 or more, so one driver with spaces for
    // two kinds appears in both lists; -1 leaves it out of that kind.
    void AddDriver(const std::string& path, int32_t terrestrial, int32_t bs, int32_t cs) {
        TBonDriverInfo d;
        d.FDriverPath = path;
        d.FTerrestrialSpace = terrestrial;
        d.FBSSpace = bs;
        d.FCSSpace = cs;
        for (int32_t k = 0; k < 3; ++k)
            if ((k == 0 ? terrestrial : k == 1 ? bs : cs) >= 0) Drivers[k].push_back(d);
    }
    // GetChannel's position for this channel is its index in the kind's list.
    void AddChannel(int32_t kind, const std::string& name, int32_t channelIndex) {
        TChannelInfo c;
        c.FName = name;
        c.FChannelIndex = channelIndex;
        Channels[kind].push_back(c);
    }

    int32_t DriverCount(int32_t kind) const override {
        // A kind out of range reports no drivers instead of indexing past the arrays.
        return kind >= 0 && kind < 3 ? static_cast<int32_t>(Drivers[kind].size()) : 0;
    }
    const TBonDriverInfo* GetDriver(int32_t kind, int32_t position) const override {
        return InRange(kind, position, Drivers) ? &Drivers[kind][position] : nullptr;
    }
    const TChannelInfo* GetChannel(int32_t kind, int32_t position) const override {
        return InRange(kind, position, Channels) ? &Channels[kind][position] : nullptr;
    }

  private:
    // Checks the kind and then the position before any index, so both getters return null for
    // anything out of range.
    template <class T>
    static bool InRange(int32_t kind, int32_t position, const std::vector<T> (&lists)[3]) {
        return kind >= 0 && kind < 3 && position >= 0 &&
               position < static_cast<int32_t>(lists[kind].size());
    }
};

} // namespace qvtest
