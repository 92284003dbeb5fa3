#include "host/Host.h"

#include <optional>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/EPGInfoManager.h"
#include "catalogue/EpgLibrary.h"
#include "host/CommandHandler.h"
#include "host/Discovery.h"
#include "host/HostPlatform.h"
#include "host/HttpServer.h"
#include "host/ListState.h"
#include "host/UdpServer.h"
#include "host/ViewerCodes.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

namespace qv {

namespace {

// The PC-side buttons: the power and timer buttons go to the main window;
// starting TVTest and the layout's power actions are connected by the
// launcher and the layout (until then they do nothing).
class THostActions : public IHostActions {
  public:
    explicit THostActions(IMainThread& mainThread) : FMainThread(mainThread) {}
    void PostPowerButton() override { FMainThread.PostPowerButton(); }
    void PostTimerButton(TWindow viewer) override { FMainThread.PostTimerButton(viewer); }
    void MonitorOn() override { FMainThread.RunOnMainThread([] { WakeMonitor(); }); }
    void LaunchViewer() override {}
    void RunPowerOffAction() override {}
    void RunTimerAction() override {}

  private:
    IMainThread& FMainThread;
};

std::string PortInUseText(int32_t port) { return "Port" + std::to_string(port) + "は使用中です"; }

} // namespace

class THostImpl {
  public:
    THostImpl(IUserMessages& messages, IMainThread& mainThread)
        : FMessages(messages), FMainThread(mainThread), FActions(mainThread) {}
    ~THostImpl() {
        StopServers();
        UnloadEpgDll();
    }

    TStartResult StartServers(const TServerSettings& settings);
    void StopServers();
    void StartDiscovery();
    void StartEpg();
    void OnDatagram(const TUdpDatagram& datagram);

    IUserMessages& FMessages;
    IMainThread& FMainThread;
    TServerSettings FSettings;
    const THostIdentity FIdentity = LookUpHostIdentity();
    TBonDriverManager FCatalogue{FMessages};
    TDriverCatalogueOf<TBonDriverManager> FDrivers{FCatalogue};
    TSystemDirectoryLister FLister;
    TListState FLists{FCatalogue, FLister};
    TListRepliesOf<TListState> FListReplies{FLists};
    std::unique_ptr<IViewerPlatform> FPlatform = CreateViewerPlatform();
    TViewerBridge FViewer{*FPlatform, FDrivers};
    THostActions FActions;
    TCommandHandler FCommands{FViewer, FListReplies, FActions};
    std::unique_ptr<TEPGInfoManager> FEpgManager;
    // Last, so that they stop before anything their handlers use goes away.
    std::unique_ptr<THttpServer> FHttpServer;
    std::unique_ptr<TUdpServer> FUdpServer;
};

TStartResult THostImpl::StartServers(const TServerSettings& settings) {
    // The catalogue is reloaded only while no server reads it.
    StopServers();
    FSettings = settings;
    if (settings.TVTestPath.empty() || !FileExists(settings.TVTestPath)) return TStartResult::NoViewerPath;
    FCatalogue.LoadDrivers(FormatCommaText(settings.BonDriverPaths));
    if (FCatalogue.DriverCount(SPACE_TERRESTRIAL) + FCatalogue.DriverCount(SPACE_BS) +
            FCatalogue.DriverCount(SPACE_CS) ==
        0)
        return TStartResult::NoDrivers;

    auto http = std::make_unique<THttpServer>(
        [this](const THttpRequest& q, THttpResponse& r) { FCommands.HTTPServerCommandGet(q, r); });
    if (settings.Port <= 0 || settings.Port > 65535 || !http->Start(static_cast<uint16_t>(settings.Port))) {
        FMessages.ShowError(PortInUseText(settings.Port));
        return TStartResult::PortInUse;
    }
    FHttpServer = std::move(http);
    StartDiscovery();
    StartEpg();
    FLists.SetTsFolders(settings.TsFolders);
    return TStartResult::Started;
}

void THostImpl::StartDiscovery() {
    auto udp = std::make_unique<TUdpServer>([this](const TUdpDatagram& d) { OnDatagram(d); });
    if (StartOnFirstFreePort(*udp, FirstDiscoveryPort, DiscoveryPortCount) != 0) FUdpServer = std::move(udp);
}

// The reply is made on the main thread. The work may run late (after the
// window gave up waiting), so it carries copies and leaves its result in
// shared memory.
void THostImpl::OnDatagram(const TUdpDatagram& datagram) {
    auto reply = std::make_shared<std::optional<std::string>>();
    FMainThread.RunOnMainThread([reply, data = datagram.Data, identity = FIdentity, port = FSettings.Port] {
        *reply = UDPServerUDPRead(data, identity, port);
    });
    if (*reply) FUdpServer->SendTo(datagram.Peer, **reply);
}

// A guide that fails to build is reported and left out: the servers run on
// without programme texts, and Start/Stop stay in step with them.
void THostImpl::StartEpg() {
    FLists.SetEpgManager(nullptr);
    FEpgManager.reset();
    if (FSettings.EpgDataDir.empty() || !LoadEpgDll(FSettings.EpgDllPath)) return;
    auto epg = std::make_unique<TEPGInfoManager>(FSettings.EpgDataDir, *EpgDll(), FLister, SystemClock());
    try {
        epg->Refresh();
    } catch (const EQuorvaneError& e) {
        FMessages.ShowError(e.what());
        return;
    }
    FEpgManager = std::move(epg);
    FLists.SetEpgManager(FEpgManager.get());
}

void THostImpl::StopServers() {
    FHttpServer.reset();
    // Stopped before it is freed: its handler still reaches it through FUdpServer.
    if (FUdpServer) FUdpServer->Stop();
    FUdpServer.reset();
    FLists.SetEpgManager(nullptr);
    FEpgManager.reset();
}

THost::THost(IUserMessages& messages, IMainThread& mainThread)
    : FImpl(std::make_unique<THostImpl>(messages, mainThread)) {}

THost::~THost() = default;

TStartResult THost::StartServers(const TServerSettings& settings) { return FImpl->StartServers(settings); }
void THost::StopServers() { FImpl->StopServers(); }
bool THost::Running() const { return FImpl->FHttpServer != nullptr; }
uint16_t THost::DiscoveryPort() const { return FImpl->FUdpServer ? FImpl->FUdpServer->Port() : 0; }

// Whether TVTest reacts or not, it is forgotten: the next command searches
// again (the power button's second press then acts on the PC).
void THost::CloseViewer() {
    TViewerBridge& viewer = FImpl->FViewer;
    if (TWindow window = viewer.GetViewerWindow()) viewer.SendViewerCommand(window, CMD_CLOSE, 0);
    viewer.Record().Clear();
}

} // namespace qv
