// THost: everything the phone talks to, owned for the program's life by the
// main window. It holds the settings taken at StartServers, the catalogue,
// the EPG reader, the list state, the viewer bridge and the two servers, and
// starts and stops the servers in their order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/CommaList.h"
#include "platform/UserMessages.h"

namespace qv {

// What StartServers takes from the settings window.
struct TServerSettings {
    std::string TVTestPath, TVTestOption, EpgDllPath, EpgDataDir;
    int32_t Port = 45000;
    int32_t AffinityMask = 0;
    TStringList BonDriverPaths;
    TStringList TsFolders;
};

enum class TStartResult {
    Started,
    NoViewerPath, // TVTest's path is empty or names no file: silently stopped
    NoDrivers,    // no BonDriver serves any kind of space: silently stopped
    PortInUse,    // the HTTP port could not be bound: the user was told
};

// Runs work on the main window's thread and waits for it (the discovery
// handler and the power and timer buttons run there).
class IMainThread {
  public:
    virtual ~IMainThread() = default;
    virtual void RunOnMainThread(const std::function<void()>& work) = 0;
    virtual void PostPowerButton() = 0;
    virtual void PostTimerButton(uintptr_t viewerWindow) = 0;
};

class THostImpl;

class THost {
  public:
    THost(IUserMessages& messages, IMainThread& mainThread);
    ~THost(); // stops the servers first
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    TStartResult StartServers(const TServerSettings& settings);
    void StopServers();
    bool Running() const;
    // The port the discovery responder listens on, 0 when none.
    uint16_t DiscoveryPort() const;
    // Exit: closes TVTest through the plug-in when a viewer runs.
    void CloseViewer();

  private:
    std::unique_ptr<THostImpl> FImpl;
};

} // namespace qv
