// The TVTest stand-in: plays TVTest's part towards plug-ins and towards
// Quorvane in tests and in the demo. It is not a viewer: it keeps the state
// that plug-in requests change (driver, channel, volume, controllers) and
// writes every event to its journal.
#pragma once

#include "Journal.h"
#include "StandInOptions.h"
#include "TVTestPlugin.h"
#include "platform/DynamicLibrary.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TStandIn;

// The processors this process may run on; 0 when that cannot be read.
DWORD_PTR ProcessAffinityMask();

// One Plugins\*.tvtp, with what it told TVTest about itself.
struct TLoadedPlugin {
    TStandIn* Host = nullptr;
    std::string File; // the file name, as the journal names the plug-in
    qv::TDynamicLibrary Library;
    TVTest::InitializeFunc Initialize = nullptr;
    TVTest::FinalizeFunc Finalize = nullptr;
    TVTest::PluginParam Param{}; // pInternalData leads back to this record
    bool Initialized = false;
    bool Enabled = false;
    TVTest::EventCallbackFunc EventCallback = nullptr;
    void* EventClientData = nullptr;
    TVTest::WindowMessageCallbackFunc MessageCallback = nullptr;
    void* MessageUserData = nullptr;
};

struct TControllerButton {
    std::string Name;
    std::optional<std::string> Command;
};

struct TController {
    std::string Plugin;
    std::string Name;
    std::vector<TControllerButton> Buttons;
};

class TStandIn {
  public:
    TStandIn(TStandInOptions options, TJournal& journal);
    ~TStandIn();

    const TStandInOptions& Options() const { return FOptions; }
    TJournal& Journal() { return FJournal; }
    HWND MainWindow() const { return FMainWindow; }
    void SetMainWindow(HWND hwnd) { FMainWindow = hwnd; }

    // Plug-ins (PluginHost.cpp).
    void LoadPlugins(const std::string& folder);
    bool EnablePlugin(TLoadedPlugin& plugin, bool enable);
    void FinalizePlugins();
    // Offers a message of the main window to the plug-ins' window-message
    // callbacks, in load order; the file of the one that handled it, if any.
    std::optional<std::string> RouteWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                  LRESULT* result);
    // "enable [FILE]", "disable [FILE]", "quit": 1 when every plug-in concerned agreed.
    LRESULT Control(const std::string& command);

    // Viewer state.
    void SelectInitialDriver();
    std::string StatusText() const;
    std::string DriverPath() const { return FDriverPath; }

  private:
    static LRESULT CALLBACK PluginCallback(TVTest::PluginParam* pParam, UINT message,
                                           LPARAM lParam1, LPARAM lParam2);
    LRESULT OnPluginRequest(TLoadedPlugin& plugin, UINT message, LPARAM lParam1, LPARAM lParam2);
    LRESULT SetChannel(TLoadedPlugin& plugin, LPARAM space, LPARAM channelParam);
    LRESULT SetDriverName(TLoadedPlugin& plugin, const wchar_t* name);
    LRESULT GetDriverFullPathName(TLoadedPlugin& plugin, wchar_t* buffer, LPARAM capacity);
    LRESULT SetVolume(LPARAM volume);
    LRESULT GetCurrentChannelInfo(TVTest::ChannelInfo* info);
    LRESULT GetVolume();
    // "volume N", "mute 0|1", "fullscreen 0|1", "channel SPACE CHANNEL": the
    // user changes it at the PC. 1 when taken.
    LRESULT ChangeState(const std::string& verb, const std::string& value);
    LRESULT RegisterController(TLoadedPlugin& plugin, const TVTest::ControllerInfo* info);
    LRESULT ControllerButtonDown(const wchar_t* name, LPARAM index);
    void LoadPlugin(const std::string& path);
    std::string ResolveDriver(const std::string& name) const;
    void Repaint();

    TStandInOptions FOptions;
    TJournal& FJournal;
    HWND FMainWindow = nullptr;
    std::vector<std::unique_ptr<TLoadedPlugin>>
        FPlugins; // records stay put: TVTest's blocks point into them
    std::vector<TController> FControllers;
    std::string FDriverPath;
    int FSpace = -1, FChannel = -1, FService = 0;
    int FVolume;
    bool FMuted;
    bool FFullScreen;
    std::vector<std::string> FLastEvents; // shown in the window
};
