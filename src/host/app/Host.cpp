#include "host/app/Host.h"

#include <atomic>
#include <memory>
#include <optional>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/EPGInfoManager.h"
#include "epglib/EpgApi.h"
#include "catalogue/LocalTime.h"
#include "base/Path.h"
#include "host/app/CommandHandler.h"
#include "host/app/LastError.h"
#include "layout/LayoutFile.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureCache.h"
#include "layout/PreparedPictureStore.h"
#include "host/net/Discovery.h"
#include "host/net/HttpServer.h"
#include "host/lists/ListState.h"
#include "host/net/UdpServer.h"
#include "host/app/ViewerLaunch.h"
#include "host/viewer/ViewerBridge.h"
#include "host/viewer/ViewerCodes.h"
#include "imaging/Imgrw.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

namespace qv {

// Room for the pictures of a few layouts of 40 buttons, prepared at the
// sizes of a few phones.
constexpr size_t PreparedPictureBytes = 32u << 20;

class THostImpl {
  public:
    explicit THostImpl(const THostPlatform& platform)
        : FPlatform(platform), FIdentity(LookUpHostIdentity()), FCatalogue(platform.Messages),
          FLists(FCatalogue, platform.Lister), FBridge(platform.Viewer, FCatalogue),
          FWebApi(FBridge, FCatalogue, FLists, platform.Actions),
          FCommands(FBridge, FLists, platform.Actions) {
        FCommands.SetLayoutSource([this] { return RemoconData(); });
        FCommands.SetWebApi(&FWebApi);
        // Loaded by the first request that needs it, then kept: freeing it
        // after each request leaks its runtime's start-up blocks every time.
        KeepImageLibraryLoaded(true);
        FCommands.SetComputerName(FIdentity.FHostName);
    }

    ~THostImpl() {
        StopServers();
        UnloadEpgDll();
    }

    TStartResult StartServers(const TServerSettings& s);
    void StopServers();
    bool Running() const { return FHttpServer != nullptr; }
    uint16_t DiscoveryPort() const { return FUdpServer ? FUdpServer->Port() : 0; }
    std::string BrowserAddress() const;
    void CloseViewer() {
        if (TWindow viewer = FBridge.GetViewerWindow())
            FBridge.SendViewerCommand(viewer, CMD_CLOSE, 0);
    }
    bool ViewerBridgeReady() const { return FBridge.Ready(); }
    void PowerButton() {
        CloseViewer();
        // Forgotten at once, whether or not TVTest reacted: a second press
        // then finds no viewer and runs the layout's power-off action.
        FBridge.Record().Clear();
    }
    bool LaunchViewer() {
        const bool started = FBridge.LaunchViewer(ViewerLaunchRequest(
            FSettings.TVTestPath, FSettings.TVTestOption, FSettings.AffinityMask));
        if (started)
            ClearLastError(ViewerLaunchFailedText);
        else
            RecordLastError(ViewerLaunchFailedText);
        return started;
    }
    TWindow GetViewerWindow() { return FBridge.GetViewerWindow(); }
    TWebApi& WebApi() { return FWebApi; }

  private:
    std::string RemoconData();
    bool StartHttp();
    void StartDiscovery();
    void StartEpg();
    void AnswerProbe(const TUdpDatagram& datagram);

    THostPlatform FPlatform;
    const THostIdentity FIdentity; // FHostName, FMacAddress: looked up once
    TServerSettings FSettings;     // FPort, FTVTestPath, ...: taken at StartServers

    // Declared in the order they depend on each other; the servers last, so
    // they go first.
    TBonDriverManager FCatalogue;
    TListState FLists;
    TViewerBridge FBridge;
    TWebApi FWebApi;
    TCommandHandler FCommands;
    std::unique_ptr<TEPGInfoManager> FEpgManager;
    // The phone's pictures as last prepared, shared by the requests.
    TPreparedPictureCache FPictures{PreparedPictureBytes};
    // The same on disk, for the first request after a start: made at
    // StartServers, before the servers that use it.
    std::unique_ptr<TPreparedPictureStore> FStore;
    std::unique_ptr<THttpServer> FHttpServer;
    std::unique_ptr<TUdpServer> FUdpServer;
    // The responder as its own listening thread may use it: the pointer is
    // cleared before the server is stopped, which waits for that thread.
    std::atomic<TUdpServer*> FUdpLive{nullptr};
};

TStartResult THostImpl::StartServers(const TServerSettings& s) {
    if (Running()) return TStartResult::AlreadyRunning;
    FSettings = s;
    if (s.TVTestPath.empty()) return TStartResult::NoViewerPath;
    // Told, not silently stopped: the user typed a path that looks right
    // (or names a file that exists) and would otherwise never learn why the
    // phone's power button starts nothing.
    if (std::string problem = ViewerPathProblem(s.TVTestPath); !problem.empty()) {
        FPlatform.Messages.ShowError(problem);
        return TStartResult::BadViewerPath;
    }
    if (!FileExists(s.TVTestPath)) return TStartResult::NoViewerPath;

    // The catalogue is only ever reloaded while no server runs.
    FCatalogue.LoadDrivers(FormatCommaText(s.BonDriverPaths));
    if (FCatalogue.DriverCount(SPACE_TERRESTRIAL) + FCatalogue.DriverCount(SPACE_BS) +
            FCatalogue.DriverCount(SPACE_CS) ==
        0)
        return TStartResult::NoDrivers;

    if (!s.PictureStore.empty())
        FStore = std::make_unique<TPreparedPictureStore>(s.PictureStore, PicturePreparationVersion);
    if (!StartHttp()) {
        FPlatform.Messages.ShowError("Port" + std::to_string(s.Port) + "は使用中です");
        return TStartResult::PortInUse;
    }
    StartDiscovery();
    StartEpg();
    FLists.SetTsFolders(s.TsFolders);
    return TStartResult::Started;
}

bool THostImpl::StartHttp() {
    if (FSettings.Port < 1 || FSettings.Port > 65535) return false; // no port can be bound
    auto server =
        std::make_unique<THttpServer>([this](const THttpRequest& request, THttpResponse& response) {
            FCommands.HTTPServerCommandGet(request, response);
        });
    if (!server->Start(static_cast<uint16_t>(FSettings.Port))) return false;
    FHttpServer = std::move(server);
    return true;
}

void THostImpl::StartDiscovery() {
    // The first free port of five; without one the program runs without
    // discovery, silently.
    auto server = std::make_unique<TUdpServer>([this](const TUdpDatagram& d) { AnswerProbe(d); });
    if (StartOnFirstFreePort(*server, FirstDiscoveryPort, DiscoveryPortCount) == 0) return;
    FUdpServer = std::move(server);
    FUdpLive = FUdpServer.get();
}

void THostImpl::AnswerProbe(const TUdpDatagram& datagram) {
    // Only a probe is worth the trip: a flood of other datagrams, each
    // waiting for the main thread, would keep the phones' probes unanswered.
    if (!IsDiscoveryProbe(datagram.Data)) return;
    // The reply is made on the main thread, as the settings window's own work
    // is; the state travels by value because a busy main thread may take the
    // work after this thread has given up waiting.
    auto reply = std::make_shared<std::optional<std::string>>();
    THostIdentity identity = FIdentity;
    int32_t port = FSettings.Port;
    std::string data = datagram.Data;
    FPlatform.MainThread.RunOnMainThread(
        [reply, identity, port, data] { *reply = UDPServerUDPRead(data, identity, port); });
    if (TUdpServer* udp = FUdpLive.load(); *reply && udp) udp->SendTo(datagram.Peer, **reply);
}

void THostImpl::StartEpg() {
    FLists.SetEpgManager(nullptr);
    FEpgManager.reset();
    if (FSettings.EpgDataDir.empty() || !LoadEpgDll(FSettings.EpgDllPath)) return;
    auto epg = std::make_unique<TEPGInfoManager>(FSettings.EpgDataDir, *EpgDll(), FPlatform.Lister,
                                                 SystemClock());
    try {
        epg->Refresh();
    } catch (const EQuorvaneError& e) {
        // The servers already run: keep them and the reader, tell the user
        // why the guide is missing, and let the next channel list try again
        // (the reader remembers the failure, so it is not told twice).
        FPlatform.Messages.ShowError(e.what());
    }
    FEpgManager = std::move(epg);
    FLists.SetEpgManager(FEpgManager.get());
}

std::string THostImpl::BrowserAddress() const {
    if (!Running()) return std::string();
    // The address, not the name: a phone rarely resolves a PC's name.
    std::string where = GetHostAddress(FIdentity.FHostName);
    if (where.empty()) where = FIdentity.FHostName.empty() ? "localhost" : FIdentity.FHostName;
    return "http://" + where + ":" + std::to_string(FSettings.Port) + "/";
}

// The file is read for every request (the user edits it while the host
// runs) into a layout of the request's own: the editor's list is never used.
std::string THostImpl::RemoconData() {
    TLayoutStreamSetup setup;
    setup.ProgramDir = ProgramDir();
    setup.Messages = &FPlatform.Messages;
    setup.Pictures = &FPictures;
    setup.Store = FStore.get();
    return LayoutStreamOfFile(JoinPath(setup.ProgramDir, LayoutFileName), setup);
}

void THostImpl::StopServers() {
    FHttpServer.reset(); // waits for the requests that run
    FUdpLive = nullptr;
    FUdpServer.reset(); // waits for a probe being answered
    FLists.SetEpgManager(nullptr);
    FEpgManager.reset();
    FStore.reset();
}

THost::THost(const THostPlatform& platform) {
    FImpl = std::make_unique<THostImpl>(platform);
}
THost::~THost() = default;
TStartResult THost::StartServers(const TServerSettings& settings) {
    return FImpl->StartServers(settings);
}
void THost::StopServers() {
    FImpl->StopServers();
}
bool THost::Running() const {
    return FImpl->Running();
}
uint16_t THost::DiscoveryPort() const {
    return FImpl->DiscoveryPort();
}
std::string THost::BrowserAddress() const {
    return FImpl->BrowserAddress();
}
bool THost::ViewerBridgeReady() const {
    return FImpl->ViewerBridgeReady();
}
void THost::CloseViewer() {
    FImpl->CloseViewer();
}
void THost::PowerButton() {
    FImpl->PowerButton();
}
bool THost::LaunchViewer() {
    return FImpl->LaunchViewer();
}
uintptr_t THost::GetViewerWindow() {
    return FImpl->GetViewerWindow();
}
void THost::SetStateSources(std::function<std::optional<int32_t>()> timerMinutes,
                            TPowerActionSource powerActions) {
    FImpl->WebApi().SetTimerSource(std::move(timerMinutes));
    FImpl->WebApi().SetPowerActionSource(std::move(powerActions));
}

} // namespace qv
