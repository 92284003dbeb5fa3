#include "host/Host.h"

#include <atomic>
#include <memory>
#include <optional>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/EPGInfoManager.h"
#include "catalogue/EpgLibrary.h"
#include "catalogue/LocalTime.h"
#include "base/Path.h"
#include "host/CommandHandler.h"
#include "imaging/ColorTables.h"
#include "layout/LayoutFile.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureCache.h"
#include "host/Discovery.h"
#include "host/DriverCatalogue.h"
#include "host/HttpServer.h"
#include "host/ListReplies.h"
#include "host/ListState.h"
#include "host/UdpServer.h"
#include "host/ViewerBridge.h"
#include "host/ViewerCodes.h"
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
          FCatalogueView(FCatalogue), FLists(FCatalogue, platform.Lister), FListView(FLists),
          FBridge(platform.Viewer, FCatalogueView), FCommands(FBridge, FListView, platform.Actions) {
        FCommands.SetLayoutSource([this] { return RemoconData(); });
    }

    ~THostImpl() {
        StopServers();
        UnloadEpgDll();
    }

    TStartResult StartServers(const TServerSettings& s);
    void StopServers();
    bool Running() const { return FHttpServer != nullptr; }
    uint16_t DiscoveryPort() const { return FUdpServer ? FUdpServer->Port() : 0; }
    void CloseViewer() {
        if (TWindow viewer = FBridge.GetViewerWindow()) FBridge.SendViewerCommand(viewer, CMD_CLOSE, 0);
    }
    bool ViewerBridgeReady() const { return FBridge.Ready(); }
    void PowerButton() {
        CloseViewer();
        // Forgotten at once, whether or not TVTest reacted: a second press
        // then finds no viewer and runs the layout's power-off action.
        FBridge.Record().Clear();
    }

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
    TDriverCatalogueOf<TBonDriverManager> FCatalogueView;
    TListState FLists;
    TListRepliesOf<TListState> FListView;
    TViewerBridge FBridge;
    TCommandHandler FCommands;
    std::unique_ptr<TEPGInfoManager> FEpgManager;
    // The phone's pictures as last prepared, shared by the requests.
    TPreparedPictureCache FPictures{PreparedPictureBytes};
    std::unique_ptr<THttpServer> FHttpServer;
    std::unique_ptr<TUdpServer> FUdpServer;
    // The responder as its own listening thread may use it: the pointer is
    // cleared before the server is stopped, which waits for that thread.
    std::atomic<TUdpServer*> FUdpLive{nullptr};
};

TStartResult THostImpl::StartServers(const TServerSettings& s) {
    if (Running()) return TStartResult::AlreadyRunning;
    FSettings = s;
    if (s.TVTestPath.empty() || !FileExists(s.TVTestPath)) return TStartResult::NoViewerPath;

    // The catalogue is only ever reloaded while no server runs.
    FCatalogue.LoadDrivers(FormatCommaText(s.BonDriverPaths));
    if (FCatalogue.DriverCount(SPACE_TERRESTRIAL) + FCatalogue.DriverCount(SPACE_BS) +
            FCatalogue.DriverCount(SPACE_CS) ==
        0)
        return TStartResult::NoDrivers;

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
    auto server = std::make_unique<THttpServer>(
        [this](const THttpRequest& request, THttpResponse& response) { FCommands.HTTPServerCommandGet(request, response); });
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
    auto epg = std::make_unique<TEPGInfoManager>(FSettings.EpgDataDir, *EpgDll(), FPlatform.Lister, SystemClock());
    try {
        epg->Refresh();
    } catch (const EQuorvaneError& e) {
        // The servers already run: keep them, without programme data, and
        // tell the user why the guide is missing.
        FPlatform.Messages.ShowError(e.what());
        return;
    }
    FEpgManager = std::move(epg);
    FLists.SetEpgManager(FEpgManager.get());
}

// The file is read for every request: the user edits it while the host runs.
std::string THostImpl::RemoconData() {
    TLayoutStreamSetup setup;
    setup.ProgramDir = ProgramDir();
    setup.Messages = &FPlatform.Messages;
    setup.Pictures = &FPictures;
    return LayoutStreamOfFile(JoinPath(setup.ProgramDir, LayoutFileName), setup);
}

void THostImpl::StopServers() {
    FHttpServer.reset(); // waits for the requests that run
    FUdpLive = nullptr;
    FUdpServer.reset(); // waits for a probe being answered
    FLists.SetEpgManager(nullptr);
    FEpgManager.reset();
}

THost::THost(const THostPlatform& platform) {
    InitColorTables(); // the image code's tables, built once before anything resizes
    FImpl = std::make_unique<THostImpl>(platform);
}
THost::~THost() = default;
TStartResult THost::StartServers(const TServerSettings& settings) { return FImpl->StartServers(settings); }
void THost::StopServers() { FImpl->StopServers(); }
bool THost::Running() const { return FImpl->Running(); }
uint16_t THost::DiscoveryPort() const { return FImpl->DiscoveryPort(); }
bool THost::ViewerBridgeReady() const { return FImpl->ViewerBridgeReady(); }
void THost::CloseViewer() { FImpl->CloseViewer(); }
void THost::PowerButton() { FImpl->PowerButton(); }

} // namespace qv
