// TVTest's side of the plug-in interface: loading Plugins\*.tvtp and
// answering their requests with the stand-in's own state.
#include "StandIn.h"

#include "base/Path.h"
#include "base/StrUtil.h"
#include "base/TextConv.h"

#include <algorithm>
#include <utility>

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return qv::SameText(n, name); });
}

std::string ButtonsJson(const TController& controller) {
    std::string json = "[";
    for (const TControllerButton& button : controller.Buttons) {
        if (json.size() > 1) json += ',';
        json += "{\"name\":" + TJsonLine::Quote(button.Name) +
                ",\"command\":" + (button.Command ? TJsonLine::Quote(*button.Command) : "null") +
                "}";
    }
    return json + "]";
}

} // namespace

TStandIn::TStandIn(TStandInOptions options, TJournal& journal)
    : options_(std::move(options)), journal_(journal), volume_(options_.Volume) {}

TStandIn::~TStandIn() {
    FinalizePlugins();
}

void TStandIn::LoadPlugins(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(qv::Widen(qv::JoinPath(folder, "*.tvtp")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(qv::Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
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

    if (!plugin->Library.Load(path)) {
        journal_.Write(line.Bool("ok", false).Int("error", GetLastError()));
        return;
    }
    auto getVersion = plugin->Library.Function<TVTest::GetVersionFunc>("TVTGetVersion");
    auto getInfo = plugin->Library.Function<TVTest::GetPluginInfoFunc>("TVTGetPluginInfo");
    plugin->Initialize = plugin->Library.Function<TVTest::InitializeFunc>("TVTInitialize");
    plugin->Finalize = plugin->Library.Function<TVTest::FinalizeFunc>("TVTFinalize");
    TVTest::PluginInfo info{};
    if (!getVersion || !getInfo || !plugin->Initialize || !plugin->Finalize || !getInfo(&info)) {
        journal_.Write(
            line.Bool("ok", false).Str("error", "entry points missing or TVTGetPluginInfo failed"));
        return;
    }
    journal_.Write(line.Bool("ok", true)
                       .Int("version", getVersion())
                       .Int("type", info.Type)
                       .Int("flags", info.Flags)
                       .Str("name", info.pszPluginName)
                       .Str("copyright", info.pszCopyright)
                       .Str("description", info.pszDescription));

    plugin->Param.Callback = PluginCallback;
    plugin->Param.hwndApp = mainWindow_;
    plugin->Param.pInternalData = plugin.get();
    TLoadedPlugin& loaded = *plugin;
    plugins_.push_back(std::move(plugin)); // before TVTInitialize: its requests look the record up
    loaded.Initialized = loaded.Initialize(&loaded.Param) != FALSE;
    journal_.Write(TJsonLine("plugin_initialize")
                       .Str("plugin", loaded.File)
                       .Bool("result", loaded.Initialized));
    if (loaded.Initialized && options_.EnablePlugins) EnablePlugin(loaded, true);
}

bool TStandIn::EnablePlugin(TLoadedPlugin& plugin, bool enable) {
    LRESULT result = 0;
    if (plugin.Initialized && plugin.EventCallback)
        result = plugin.EventCallback(TVTest::EVENT_PLUGINENABLE, enable ? 1 : 0, 0,
                                      plugin.EventClientData);
    if (result) plugin.Enabled = enable;
    journal_.Write(TJsonLine("plugin_enable")
                       .Str("plugin", plugin.File)
                       .Bool("enable", enable)
                       .Int("result", result));
    Repaint();
    return result != 0;
}

// As TVTest does at exit: finalised as they are, enabled or not.
void TStandIn::FinalizePlugins() {
    for (auto& plugin : plugins_) {
        if (plugin->Initialized) {
            const BOOL result = plugin->Finalize();
            journal_.Write(TJsonLine("plugin_finalize")
                               .Str("plugin", plugin->File)
                               .Bool("result", result != FALSE));
        }
    }
    plugins_.clear(); // unloads the libraries
}

std::optional<std::string> TStandIn::RouteWindowMessage(HWND hwnd, UINT msg, WPARAM wParam,
                                                        LPARAM lParam, LRESULT* result) {
    for (auto& plugin : plugins_) {
        if (plugin->MessageCallback &&
            plugin->MessageCallback(hwnd, msg, wParam, lParam, result, plugin->MessageUserData))
            return plugin->File;
    }
    return std::nullopt;
}

LRESULT TStandIn::Control(const std::string& command) {
    const std::string verb = command.substr(0, command.find(' '));
    const std::string target =
        command.size() > verb.size() ? qv::Trim(command.substr(verb.size())) : "";
    LRESULT result = 0;
    if (verb == "quit") {
        PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
        result = 1;
    } else if (verb == "enable" || verb == "disable") {
        result = 1;
        bool any = false;
        for (auto& plugin : plugins_) {
            if (target.empty() || qv::SameText(target, plugin->File)) {
                any = true;
                if (!EnablePlugin(*plugin, verb == "enable")) result = 0;
            }
        }
        if (!any) result = 0;
    }
    journal_.Write(TJsonLine("control").Str("command", command).Int("result", result));
    return result;
}

LRESULT CALLBACK TStandIn::PluginCallback(TVTest::PluginParam* pParam, UINT message, LPARAM lParam1,
                                          LPARAM lParam2) {
    TLoadedPlugin* plugin = static_cast<TLoadedPlugin*>(pParam->pInternalData);
    return plugin->Host->OnPluginRequest(*plugin, message, lParam1, lParam2);
}

LRESULT TStandIn::OnPluginRequest(TLoadedPlugin& plugin, UINT message, LPARAM lParam1,
                                  LPARAM lParam2) {
    switch (message) {
    case TVTest::MESSAGE_SETEVENTCALLBACK:
        plugin.EventCallback = reinterpret_cast<TVTest::EventCallbackFunc>(lParam1);
        plugin.EventClientData = reinterpret_cast<void*>(lParam2);
        journal_.Write(TJsonLine("set_event_callback")
                           .Str("plugin", plugin.File)
                           .Bool("installed", lParam1 != 0));
        return TRUE;
    case TVTest::MESSAGE_SETWINDOWMESSAGECALLBACK:
        plugin.MessageCallback = reinterpret_cast<TVTest::WindowMessageCallbackFunc>(lParam1);
        plugin.MessageUserData = reinterpret_cast<void*>(lParam2);
        journal_.Write(TJsonLine("set_window_message_callback")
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
    case TVTest::MESSAGE_CLOSE:
        journal_.Write(
            TJsonLine("close").Str("plugin", plugin.File).Int("flags", lParam1).Int("result", 1));
        PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
        return TRUE;
    case TVTest::MESSAGE_ADDLOG: {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam1);
        journal_.Write(TJsonLine("log").Str("plugin", plugin.File).Str("text", text));
        lastEvents_.push_back(plugin.File + ": " + (text ? qv::Narrow(text) : ""));
        Repaint();
        return TRUE;
    }
    case TVTest::MESSAGE_REGISTERCONTROLLER:
        return RegisterController(plugin, reinterpret_cast<const TVTest::ControllerInfo*>(lParam1));
    case TVTest::MESSAGE_ONCONTROLLERBUTTONDOWN:
        return ControllerButtonDown(reinterpret_cast<const wchar_t*>(lParam1), lParam2);
    default:
        journal_.Write(TJsonLine("unknown_request")
                           .Str("plugin", plugin.File)
                           .Int("message", message)
                           .Int("param1", lParam1)
                           .Int("param2", lParam2));
        return 0;
    }
}

// TVTest reads the channel as a signed 16-bit number and the service id above it.
LRESULT TStandIn::SetChannel(TLoadedPlugin& plugin, LPARAM space, LPARAM channelParam) {
    const int channel = static_cast<SHORT>(LOWORD(channelParam));
    const int service = HIWORD(channelParam);
    const bool ok = !driverPath_.empty() && space >= 0 && channel >= 0 &&
                    !Listed(options_.RefuseChannel, qv::ExtractFileName(driverPath_));
    if (ok) {
        space_ = static_cast<int>(space);
        channel_ = channel;
        service_ = service;
        Repaint();
    }
    journal_.Write(TJsonLine("set_channel")
                       .Str("plugin", plugin.File)
                       .Int("space", space)
                       .Int("channel", channel)
                       .Int("service", service)
                       .Str("driver", driverPath_)
                       .Int("result", ok));
    return ok;
}

// A bare file name resolves to the drivers folder, as TVTest resolves it to its own.
std::string TStandIn::ResolveDriver(const std::string& name) const {
    const bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    return hasFolder ? name : qv::JoinPath(options_.DriversDir, name);
}

void TStandIn::SelectInitialDriver() {
    if (!options_.Driver.empty()) driverPath_ = ResolveDriver(options_.Driver);
}

LRESULT TStandIn::SetDriverName(TLoadedPlugin& plugin, const wchar_t* name) {
    const std::string requested = name ? qv::Narrow(name) : "";
    const std::string path = requested.empty() ? "" : ResolveDriver(requested);
    const bool ok = !path.empty() && !Listed(options_.RefuseDriver, qv::ExtractFileName(path));
    if (ok) {
        driverPath_ = path;
        space_ = channel_ = -1; // a new driver starts without a channel
        Repaint();
    }
    TJsonLine line("set_driver");
    line.Str("plugin", plugin.File).Str("name", name).Str("path", path).Int("result", ok);
    journal_.Write(line);
    return ok;
}

LRESULT TStandIn::GetDriverFullPathName(TLoadedPlugin& plugin, wchar_t* buffer, LPARAM capacity) {
    std::wstring path = qv::Widen(driverPath_);
    LRESULT length = 0;
    if (buffer && capacity > 0) {
        path.resize(std::min<size_t>(path.size(), static_cast<size_t>(capacity) - 1));
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = L'\0';
        length = static_cast<LRESULT>(path.size());
    }
    journal_.Write(TJsonLine("get_driver_path")
                       .Str("plugin", plugin.File)
                       .Int("capacity", capacity)
                       .Str("path", qv::Narrow(path))
                       .Int("result", length));
    return length;
}

// TVTest's volume runs from 0 to 100; anything else is refused.
LRESULT TStandIn::SetVolume(LPARAM volume) {
    const bool ok = volume >= 0 && volume <= 100;
    if (ok) {
        volume_ = static_cast<int>(volume);
        Repaint();
    }
    journal_.Write(TJsonLine("set_volume").Int("volume", volume).Int("result", ok));
    return ok;
}

LRESULT TStandIn::RegisterController(TLoadedPlugin& plugin, const TVTest::ControllerInfo* info) {
    TJsonLine line("register_controller");
    line.Str("plugin", plugin.File);
    if (!info || info->Size < sizeof(TVTest::ControllerInfo) || !info->pszName ||
        info->NumButtons < 0 || (info->NumButtons > 0 && !info->pButtonList)) {
        journal_.Write(line.Str("error", "malformed controller record").Int("result", 0));
        return FALSE;
    }
    TController controller{plugin.File, qv::Narrow(info->pszName), {}};
    for (int i = 0; i < info->NumButtons; ++i) {
        const TVTest::ControllerButtonInfo& button = info->pButtonList[i];
        controller.Buttons.push_back(
            {button.pszName ? qv::Narrow(button.pszName) : "",
             button.pszDefaultCommand
                 ? std::optional<std::string>(qv::Narrow(button.pszDefaultCommand))
                 : std::nullopt});
    }
    const bool ok = !options_.RefuseController;
    line.Int("size", info->Size)
        .Int("flags", info->Flags)
        .Str("name", info->pszName)
        .Str("text", info->pszText)
        .Int("button_count", info->NumButtons)
        .Raw("buttons", ButtonsJson(controller))
        .Str("ini_file", info->pszIniFileName)
        .Str("section", info->pszSectionName)
        .Int("controller_image", info->ControllerImageID)
        .Int("selection_image", info->SelButtonsImageID)
        .Bool("translate_message", info->pTranslateMessage != nullptr)
        .Bool("client_data", info->pClientData != nullptr)
        .Int("result", ok);
    journal_.Write(line);
    if (ok) controllers_.push_back(std::move(controller));
    return ok;
}

LRESULT TStandIn::ControllerButtonDown(const wchar_t* name, LPARAM index) {
    const std::string controllerName = name ? qv::Narrow(name) : "";
    TJsonLine line("button_down");
    line.Str("controller", name).Int("index", index);
    for (const TController& controller : controllers_) {
        if (!qv::SameText(controller.Name, controllerName)) continue;
        if (index < 0 || index >= static_cast<LPARAM>(controller.Buttons.size())) break;
        const TControllerButton& button = controller.Buttons[index];
        line.Str("button", button.Name);
        if (button.Command)
            line.Str("command", *button.Command);
        else
            line.Null("command");
        journal_.Write(line.Int("result", 1));
        lastEvents_.push_back("button " + button.Name + " -> " +
                              button.Command.value_or("(no command)"));
        Repaint();
        return TRUE;
    }
    journal_.Write(line.Int("result", 0));
    return FALSE;
}

std::string TStandIn::StatusText() const {
    std::string text =
        "TVTest stand-in for Quorvane's tests and demo. This is not a TV viewer.\n\n";
    text += "Driver: " + (driverPath_.empty() ? std::string("(none)") : driverPath_) + "\n";
    text += "Space " + std::to_string(space_) + ", channel " + std::to_string(channel_) +
            ", service " + std::to_string(service_) + "\n";
    text += "Volume: " + std::to_string(volume_) + "\n";
    for (const auto& plugin : plugins_)
        text += "Plug-in " + plugin->File + (plugin->Enabled ? ": enabled\n" : ": not enabled\n");
    const size_t shown = std::min<size_t>(lastEvents_.size(), 8);
    for (size_t i = lastEvents_.size() - shown; i < lastEvents_.size(); ++i)
        text += lastEvents_[i] + "\n";
    return text;
}

void TStandIn::Repaint() {
    if (mainWindow_) InvalidateRect(mainWindow_, nullptr, TRUE);
}
