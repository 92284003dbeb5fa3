// THost: everything the phone talks to, owned for the program's life by the
// main window. It holds the settings taken at StartServers, the catalogue,
// the EPG reader, the list state, the viewer bridge and the two servers, and
// starts and stops the servers in their order. Portable: the window hands it
// the OS side, tests hand it fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/CommaList.h"
#include "host/app/PowerActions.h"

namespace qv {

class IUserMessages;
class IViewerPlatform;
class IHostActions;
class IDirectoryLister;

// What StartServers takes from the settings window.
struct TServerSettings {
    std::string TVTestPath, TVTestOption, EpgDllPath, EpgDataDir;
    int32_t Port = 45000;
    int32_t AffinityMask = 0;
    TStringList BonDriverPaths;
    TStringList TsFolders;
    // The folder of the phone's pictures kept prepared between runs; empty: none.
    std::string PictureStore;
};

enum class TStartResult {
    Started,
    AlreadyRunning,
    NoViewerPath,  // TVTest's path is empty or names no file: silently stopped
    BadViewerPath, // Windows could not start TVTest from the path as written: the user was told
    NoDrivers,     // no BonDriver serves any kind of space: silently stopped
    PortInUse,     // the HTTP port could not be bound: the user was told
};

// Runs work on the main window's thread and waits for it; the discovery
// reply is made there.
class IMainThread {
  public:
    virtual ~IMainThread() = default;
    virtual void RunOnMainThread(const std::function<void()>& work) = 0;
};

// The OS side of the host, supplied by the window (or a test). Every part
// must outlive the THost.
struct THostPlatform {
    IUserMessages& Messages;
    IMainThread& MainThread;
    IViewerPlatform& Viewer;
    IHostActions& Actions;
    IDirectoryLister& Lister;
};

class THostImpl;

class THost {
  public:
    explicit THost(const THostPlatform& platform);
    ~THost(); // stops the servers before anything their handlers use goes away
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    TStartResult StartServers(const TServerSettings& settings);
    void StopServers();
    bool Running() const;
    // The port of the discovery responder; 0 when it could not start.
    uint16_t DiscoveryPort() const;
    // What a phone's browser opens for the browser remote, "http://<PC's
    // address>:<port>/"; empty while the servers are stopped.
    std::string BrowserAddress() const;
    // False when the shared block or the window messages towards TVTest could
    // not be set up: channel and file selection cannot work then.
    bool ViewerBridgeReady() const;
    // Exit: closes TVTest through the plug-in when a viewer runs.
    void CloseViewer();
    // The phone's power button while a viewer runs (on the main thread):
    // closes TVTest and forgets it.
    void PowerButton();
    // "Power on" without a viewer: starts TVTest with the "TVTest", "Option"
    // and "AffinityMask" settings taken at the last StartServers. False (and
    // recorded as the last error) when it could not be started.
    bool LaunchViewer();
    // TVTest's main window, searched when not known; 0 when none runs.
    uintptr_t GetViewerWindow();
    // What the browser remote's state tells besides TVTest's own: the sleep
    // timer's minutes left and the layout's power actions. Set before the
    // servers start; both are called on request threads.
    void SetStateSources(std::function<std::optional<int32_t>()> timerMinutes,
                         TPowerActionSource powerActions);

  private:
    std::unique_ptr<THostImpl> FImpl;
};

} // namespace qv
