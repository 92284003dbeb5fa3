// TVTest's side of the plug-in interface: loading Plugins\*.tvtp, enabling
// them, and handing their requests and the main window's messages around.
#include "StandIn.h"

#include "base/Path.h"
#include "base/StrUtil.h"
#include "base/TextConv.h"

#include <algorithm>
#include <utility>

TStandIn::TStandIn(TStandInOptions options, TJournal& journal)
    : FOptions(std::move(options)), FJournal(journal), FVolume(FOptions.Volume),
      FMuted(FOptions.Muted), FFullScreen(FOptions.FullScreen) {}

TStandIn::~TStandIn() {
    FinalizePlugins();
}

void TStandIn::LoadPlugins(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(qv::Widen(qv::JoinPath(folder, "*.tvtp")).c_str(), &found);
    // A missing folder, or one without matching files, loads nothing and journals nothing.
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(qv::Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Byte-wise order, so the load order and with it the order plug-ins see messages in
    // RouteWindowMessage does not depend on the file system's enumeration; upper case sorts before
    // lower case.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        LoadPlugin(qv::JoinPath(folder, file));
}

void TStandIn::LoadPlugin(const std::string& path) {
    auto plugin = std::make_unique<TLoadedPlugin>();
    plugin->Host = this;
    plugin->File = qv::ExtractFileName(path);
    TJsonLine line("plugin_load");
    line.Str("plugin", plugin->File);

    // A failed load is journaled with the Windows error code, and the record is discarded.
    if (!plugin->Library.Load(path)) {
        FJournal.Write(line.Bool("ok", false).Int("error", GetLastError()));
        return;
    }
    auto getVersion = plugin->Library.Function<TVTest::GetVersionFunc>("TVTGetVersion");
    auto getInfo = plugin->Library.Function<TVTest::GetPluginInfoFunc>("TVTGetPluginInfo");
    plugin->Initialize = plugin->Library.Function<TVTest::InitializeFunc>("TVTInitialize");
    plugin->Finalize = plugin->Library.Function<TVTest::FinalizeFunc>("TVTFinalize");
    TVTest::PluginInfo info{};
    // All four entry points must be exported and TVTGetPluginInfo must succeed; otherwise the
    // plug-in never gets TVTInitialize and its record goes with the returning unique_ptr.
    if (!getVersion || !getInfo || !plugin->Initialize || !plugin->Finalize || !getInfo(&info)) {
        FJournal.Write(
            line.Bool("ok", false).Str("error", "entry points missing or TVTGetPluginInfo failed"));
        return;
    }
    FJournal.Write(line.Bool("ok", true)
                       .Int("version", getVersion())
                       .Int("type", info.Type)
                       .Int("flags", info.Flags)
                       .Str("name", info.pszPluginName)
                       .Str("copyright", info.pszCopyright)
                       .Str("description", info.pszDescription));

    // pInternalData points back at the record so PluginCallback can find both the plug-in and its
    // host from the parameter block alone.
    plugin->Param.Callback = PluginCallback;
    plugin->Param.hwndApp = FMainWindow;
    plugin->Param.pInternalData = plugin.get();
    TLoadedPlugin& loaded = *plugin;
    FPlugins.push_back(std::move(plugin)); // before TVTInitialize: its requests look the record up
    // The BOOL result decides whether the plug-in can ever be enabled and whether it is finalized.
    loaded.Initialized = loaded.Initialize(&loaded.Param) != FALSE;
    FJournal.Write(TJsonLine("plugin_initialize")
                       .Str("plugin", loaded.File)
                       .Bool("result", loaded.Initialized));
    // Plug-ins not enabled here stay disabled until an enable control command.
    if (loaded.Initialized && FOptions.EnablePlugins) EnablePlugin(loaded, true);
}

bool TStandIn::EnablePlugin(TLoadedPlugin& plugin, bool enable) {
    LRESULT result = 0;
    // A plug-in that never set an event callback cannot be enabled: result stays 0, yet the
    // attempt is still journaled.
    if (plugin.Initialized && plugin.EventCallback)
        result = plugin.EventCallback(TVTest::EVENT_PLUGINENABLE, enable ? 1 : 0, 0,
                                      plugin.EventClientData);
    // Enabled follows the plug-in's answer, not the request, so a plug-in that refuses keeps its
    // previous state.
    if (result) plugin.Enabled = enable;
    FJournal.Write(TJsonLine("plugin_enable")
                       .Str("plugin", plugin.File)
                       .Bool("enable", enable)
                       .Int("result", result));
    Repaint();
    return result != 0;
}

// As TVTest does at exit: finalised as they are, enabled or not.
void TStandIn::FinalizePlugins() {
    // Finalized in load order; plug-ins whose TVTInitialize failed are skipped.
    for (auto& plugin : FPlugins) {
        if (plugin->Initialized) {
            const BOOL result = plugin->Finalize();
            FJournal.Write(TJsonLine("plugin_finalize")
                               .Str("plugin", plugin->File)
                               .Bool("result", result != FALSE));
        }
    }
    FPlugins.clear(); // unloads the libraries
}

std::optional<std::string> TStandIn::RouteWindowMessage(HWND hwnd, UINT msg, WPARAM wParam,
                                                        LPARAM lParam, LRESULT* result) {
    // Plug-ins are asked in load order and the first callback that returns true takes the message;
    // later plug-ins never see it. The file name returned is what OnRegisteredMessage journals as
    // handled_by.
    for (auto& plugin : FPlugins) {
        if (plugin->MessageCallback &&
            plugin->MessageCallback(hwnd, msg, wParam, lParam, result, plugin->MessageUserData))
            return plugin->File;
    }
    return std::nullopt;
}

LRESULT TStandIn::Control(const std::string& command) {
    // The verb is the text before the first space and the target the trimmed rest; a command with
    // no space gives an empty target.
    const std::string verb = command.substr(0, command.find(' '));
    const std::string target =
        command.size() > verb.size() ? qv::Trim(command.substr(verb.size())) : "";
    LRESULT result = 0;
    if (verb == "quit") {
        // Posted rather than sent, so the WM_COPYDATA sender gets its answer before the window
        // closes.
        PostMessageW(FMainWindow, WM_CLOSE, 0, 0);
        result = 1;
    } else if (verb == "affinity") {
        // Whoever started the stand-in may have set it after the start event.
        result = static_cast<LRESULT>(ProcessAffinityMask());
    } else if (verb == "volume" || verb == "mute" || verb == "fullscreen" || verb == "channel") {
        result = ChangeState(verb, target);
    } else if (verb == "enable" || verb == "disable") {
        // An empty target selects every plug-in, otherwise names compare by SameText with the file
        // name. The result is 1 only when at least one plug-in matched and each matched one
        // accepted: two matches with one refusal give 0.
        result = 1;
        bool any = false;
        for (auto& plugin : FPlugins) {
            if (target.empty() || qv::SameText(target, plugin->File)) {
                any = true;
                if (!EnablePlugin(*plugin, verb == "enable")) result = 0;
            }
        }
        if (!any) result = 0;
    }
    // Unknown verbs fall through with result 0 and are journaled like the others.
    FJournal.Write(TJsonLine("control").Str("command", command).Int("result", result));
    return result;
}

LRESULT CALLBACK TStandIn::PluginCallback(TVTest::PluginParam* pParam, UINT message, LPARAM lParam1,
                                          LPARAM lParam2) {
    // The record stays alive in FPlugins from before TVTInitialize until FinalizePlugins clears
    // it.
    TLoadedPlugin* plugin = static_cast<TLoadedPlugin*>(pParam->pInternalData);
    return plugin->Host->OnPluginRequest(*plugin, message, lParam1, lParam2);
}

LRESULT TStandIn::OnPluginRequest(TLoadedPlugin& plugin, UINT message, LPARAM lParam1,
                                  LPARAM lParam2) {
    switch (message) {
    case TVTest::MESSAGE_SETEVENTCALLBACK:
        // A zero lParam1 removes the callback; the client data is handed back on every event, as
        // EnablePlugin does.
        plugin.EventCallback = reinterpret_cast<TVTest::EventCallbackFunc>(lParam1);
        plugin.EventClientData = reinterpret_cast<void*>(lParam2);
        FJournal.Write(TJsonLine("set_event_callback")
                           .Str("plugin", plugin.File)
                           .Bool("installed", lParam1 != 0));
        return TRUE;
    case TVTest::MESSAGE_SETWINDOWMESSAGECALLBACK:
        // RouteWindowMessage calls this callback for every message to the main window while it is
        // set.
        plugin.MessageCallback = reinterpret_cast<TVTest::WindowMessageCallbackFunc>(lParam1);
        plugin.MessageUserData = reinterpret_cast<void*>(lParam2);
        FJournal.Write(TJsonLine("set_window_message_callback")
                           .Str("plugin", plugin.File)
                           .Bool("installed", lParam1 != 0));
        return TRUE;
    case TVTest::MESSAGE_SETCHANNEL:
        return SetChannel(plugin, lParam1, lParam2);
    case TVTest::MESSAGE_SETDRIVERNAME:
        return SetDriverName(plugin, reinterpret_cast<const wchar_t*>(lParam1));
    case TVTest::MESSAGE_GETDRIVERFULLPATHNAME:
        return GetDriverFullPathName(plugin, reinterpret_cast<wchar_t*>(lParam1), lParam2);
    case TVTest::MESSAGE_SETVOLUME:
        return SetVolume(lParam1);
    case TVTest::MESSAGE_GETCURRENTCHANNELINFO:
        return GetCurrentChannelInfo(reinterpret_cast<TVTest::ChannelInfo*>(lParam1));
    case TVTest::MESSAGE_GETSERVICE:
        // One service per channel: the channel file's, at index 0.
        FJournal.Write(TJsonLine("get_service").Int("result", FSpace >= 0 ? 0 : -1));
        return FSpace >= 0 ? 0 : -1;
    case TVTest::MESSAGE_GETVOLUME:
        return GetVolume();
    case TVTest::MESSAGE_GETFULLSCREEN:
        FJournal.Write(TJsonLine("get_fullscreen").Int("result", FFullScreen));
        return FFullScreen;
    case TVTest::MESSAGE_CLOSE:
        FJournal.Write(
            TJsonLine("close").Str("plugin", plugin.File).Int("flags", lParam1).Int("result", 1));
        // Posted so the plug-in's call returns TRUE before the window is destroyed; the flags are
        // only journaled.
        PostMessageW(FMainWindow, WM_CLOSE, 0, 0);
        return TRUE;
    case TVTest::MESSAGE_ADDLOG: {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam1);
        FJournal.Write(TJsonLine("log").Str("plugin", plugin.File).Str("text", text));
        // A null text is journaled as null but kept in FLastEvents as an empty message before the
        // repaint.
        FLastEvents.push_back(plugin.File + ": " + (text ? qv::Narrow(text) : ""));
        Repaint();
        return TRUE;
    }
    case TVTest::MESSAGE_REGISTERCONTROLLER:
        return RegisterController(plugin, reinterpret_cast<const TVTest::ControllerInfo*>(lParam1));
    case TVTest::MESSAGE_ONCONTROLLERBUTTONDOWN:
        return ControllerButtonDown(reinterpret_cast<const wchar_t*>(lParam1), lParam2);
    default:
        // Requests without a handler here are journaled with their raw parameters and answered 0.
        FJournal.Write(TJsonLine("unknown_request")
                           .Str("plugin", plugin.File)
                           .Int("message", message)
                           .Int("param1", lParam1)
                           .Int("param2", lParam2));
        return 0;
    }
}
