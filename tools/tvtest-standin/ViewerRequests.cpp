// The answers to the plug-ins' requests, from the stand-in's own state:
// driver, channel, volume and controllers.
#include "StandIn.h"

#include "base/CommaList.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "catalogue/AnsiTextFile.h"
#include "base/StrUtil.h"
#include "base/TextConv.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The lines of the driver's channel file; none when it cannot be read.
// TVTest reads it once per driver: so does the stand-in.
const qv::TStringList& ChannelFileLines(const std::string& driverPath) {
    // The cache remembers one driver at a time: alternating between two drivers rereads the file
    // each time, and a file that failed to read stays empty until the driver path changes.
    static std::string readFor;
    static qv::TStringList lines;
    if (readFor != driverPath) {
        readFor = driverPath;
        try {
            // The channel file is the driver's path with its extension changed to .ch2, e.g.
            // C:\D\X.dll gives C:\D\X.ch2.
            lines = qv::ReadAnsiLines(qv::ChangeFileExt(driverPath, ".ch2"));
        } catch (const qv::EQuorvaneError&) {
            lines.clear();
        }
    }
    return lines;
}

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

// TVTest reads the channel as a signed 16-bit number and the service id above it.
LRESULT TStandIn::SetChannel(TLoadedPlugin& plugin, LPARAM space, LPARAM channelParam) {
    // The low word is cast to SHORT so that 0xFFFF reads as -1 and fails the channel >= 0 test;
    // e.g. channelParam 0x00400005 gives channel 5, service 64.
    const int channel = static_cast<SHORT>(LOWORD(channelParam));
    const int service = HIWORD(channelParam);
    // A refused request changes no state but is still journaled with result 0; refuse-channel
    // entries match the driver's file name ignoring case.
    const bool ok = !FDriverPath.empty() && space >= 0 && channel >= 0 &&
                    !Listed(FOptions.RefuseChannel, qv::ExtractFileName(FDriverPath));
    if (ok) {
        FSpace = static_cast<int>(space);
        FChannel = channel;
        FService = service;
        Repaint();
    }
    FJournal.Write(TJsonLine("set_channel")
                       .Str("plugin", plugin.File)
                       .Int("space", space)
                       .Int("channel", channel)
                       .Int("service", service)
                       .Str("driver", FDriverPath)
                       .Int("result", ok));
    return ok;
}

// A bare file name resolves to the drivers folder, as TVTest resolves it to its own.
std::string TStandIn::ResolveDriver(const std::string& name) const {
    // Any backslash, slash or colon counts as a folder, so "D:x.dll" and "sub\x.dll" stay as given
    // while "x.dll" is joined to DriversDir.
    const bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    return hasFolder ? name : qv::JoinPath(FOptions.DriversDir, name);
}

void TStandIn::SelectInitialDriver() {
    if (!FOptions.Driver.empty()) FDriverPath = ResolveDriver(FOptions.Driver);
}

LRESULT TStandIn::SetDriverName(TLoadedPlugin& plugin, const wchar_t* name) {
    const std::string requested = name ? qv::Narrow(name) : "";
    const std::string path = requested.empty() ? "" : ResolveDriver(requested);
    // A null or empty name is refused without resolving; refuse-driver is matched against the
    // resolved file name, not the requested text.
    const bool ok = !path.empty() && !Listed(FOptions.RefuseDriver, qv::ExtractFileName(path));
    if (ok) {
        FDriverPath = path;
        // With space and channel at -1, GetCurrentChannelInfo answers 0 until a channel is set
        // again.
        FSpace = FChannel = -1; // a new driver starts without a channel
        Repaint();
    }
    TJsonLine line("set_driver");
    line.Str("plugin", plugin.File).Str("name", name).Str("path", path).Int("result", ok);
    FJournal.Write(line);
    return ok;
}

LRESULT TStandIn::GetDriverFullPathName(TLoadedPlugin& plugin, wchar_t* buffer, LPARAM capacity) {
    std::wstring path = qv::Widen(FDriverPath);
    LRESULT length = 0;
    // A null buffer or a capacity of 0 or less copies nothing and returns 0, while the journal
    // still records the whole path.
    if (buffer && capacity > 0) {
        // The path is cut to capacity - 1 characters to leave room for the terminator: capacity 10
        // and a 20-character path copy 9 characters and return 9.
        path.resize(std::min<size_t>(path.size(), static_cast<size_t>(capacity) - 1));
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = L'\0';
        length = static_cast<LRESULT>(path.size());
    }
    FJournal.Write(TJsonLine("get_driver_path")
                       .Str("plugin", plugin.File)
                       .Int("capacity", capacity)
                       .Str("path", qv::Narrow(path))
                       .Int("result", length));
    return length;
}

// TVTest's record of the channel: the space and channel set last, with the
// ids and name of the matching line of the driver's channel file (name, space,
// channel, remote key, -, service, network, stream, state), as TVTest reads
// it; the name option stands in for the file's name. As much of the record
// is written as the caller's Size asks for (276, 284 or 288 bytes).
LRESULT TStandIn::GetCurrentChannelInfo(TVTest::ChannelInfo* info) {
    TJsonLine line("get_channel_info");
    // Size must cover at least the fields before PhysicalChannel and at most the whole structure;
    // without a driver or a set channel the answer is 0.
    if (!info || info->Size < offsetof(TVTest::ChannelInfo, PhysicalChannel) ||
        info->Size > sizeof(TVTest::ChannelInfo) || FDriverPath.empty() || FSpace < 0) {
        FJournal.Write(line.Int("space", FSpace).Int("channel", FChannel).Int("result", 0));
        return 0;
    }
    // Filling a zeroed local record and copying only Size bytes back leaves the caller's memory
    // beyond Size untouched and keeps the name zero-terminated after at most 63 characters.
    TVTest::ChannelInfo record{};
    record.Size = info->Size;
    record.Space = FSpace;
    record.Channel = FChannel;
    std::string name;
    for (const std::string& raw : ChannelFileLines(FDriverPath)) {
        const qv::TStringList fields = qv::AnsiListToUtf8(qv::SplitStrictCommas(raw));
        // Empty lines, lines starting with ';' and lines with fewer than 8 fields are skipped; an
        // unparsable space or channel reads as -1 and never matches.
        if (raw.empty() || raw[0] == ';' || fields.size() < 8) continue;
        if (qv::StrToIntDef(fields[1], -1) != FSpace || qv::StrToIntDef(fields[2], -1) != FChannel)
            continue;
        const int service = qv::StrToIntDef(fields[5], 0);
        // A service of 0, as ChangeState sets it or a channelParam with a zero high word gives,
        // accepts the first line matching space and channel; otherwise the service id must match
        // too.
        if (FService != 0 && service != FService) continue;
        name = fields[0];
        record.ServiceID = static_cast<WORD>(service);
        record.NetworkID = static_cast<WORD>(qv::StrToIntDef(fields[6], 0));
        record.TransportStreamID = static_cast<WORD>(qv::StrToIntDef(fields[7], 0));
        break;
    }
    // The channel-name option replaces the name even when no line matched, in which case the three
    // ids stay 0.
    if (!FOptions.ChannelName.empty()) name = FOptions.ChannelName;
    const std::wstring wide = qv::Widen(name).substr(0, 63);
    std::copy(wide.begin(), wide.end(), record.szChannelName);
    std::memcpy(info, &record, info->Size);
    FJournal.Write(line.Int("size", info->Size)
                       .Int("space", FSpace)
                       .Int("channel", FChannel)
                       .Int("service", record.ServiceID)
                       .Str("name", name)
                       .Int("result", 1));
    return 1;
}

LRESULT TStandIn::GetVolume() {
    // Volume in the low word, mute in the high word: volume 50 muted gives 0x00010032.
    const LRESULT result = MAKELONG(FVolume, FMuted ? 1 : 0);
    FJournal.Write(
        TJsonLine("get_volume").Int("volume", FVolume).Bool("muted", FMuted).Int("result", result));
    return result;
}

LRESULT TStandIn::ChangeState(const std::string& verb, const std::string& value) {
    int number = 0, second = 0;
    if (verb == "channel") {
        // The space is the text before the first blank and the channel the trimmed rest, e.g. "2
        // 13" sets space 2, channel 13 and clears the service; this needs a selected driver and
        // non-negative numbers.
        const size_t blank = value.find(' ');
        if (blank == std::string::npos || !qv::TryStrToInt(value.substr(0, blank), number) ||
            !qv::TryStrToInt(qv::Trim(value.substr(blank + 1)), second) || number < 0 ||
            second < 0 || FDriverPath.empty())
            return 0;
        FSpace = number;
        FChannel = second;
        FService = 0;
        Repaint();
        return 1;
    }
    // The other verbs need an integer value; volume outside 0..100 is refused, while the mute and
    // full-screen flags take any non-zero number as on.
    if (!qv::TryStrToInt(value, number)) return 0;
    if (verb == "volume") {
        if (number < 0 || number > 100) return 0;
        FVolume = number;
    } else if (verb == "mute") {
        FMuted = number != 0;
    } else {
        FFullScreen = number != 0;
    }
    Repaint();
    return 1;
}

// TVTest's volume runs from 0 to 100; anything else is refused.
LRESULT TStandIn::SetVolume(LPARAM volume) {
    const bool ok = volume >= 0 && volume <= 100;
    if (ok) {
        FVolume = static_cast<int>(volume);
        Repaint();
    }
    FJournal.Write(TJsonLine("set_volume").Int("volume", volume).Int("result", ok));
    return ok;
}

LRESULT TStandIn::RegisterController(TLoadedPlugin& plugin, const TVTest::ControllerInfo* info) {
    TJsonLine line("register_controller");
    line.Str("plugin", plugin.File);
    // A null record, one smaller than the structure, an unnamed one, a negative button count or
    // buttons without a list are journaled and refused before refuse-controller is consulted.
    if (!info || info->Size < sizeof(TVTest::ControllerInfo) || !info->pszName ||
        info->NumButtons < 0 || (info->NumButtons > 0 && !info->pButtonList)) {
        FJournal.Write(line.Str("error", "malformed controller record").Int("result", 0));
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
    const bool ok = !FOptions.RefuseController;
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
    FJournal.Write(line);
    // A refused controller is journaled in full but not stored, so later button presses for it
    // answer 0.
    if (ok) FControllers.push_back(std::move(controller));
    return ok;
}

LRESULT TStandIn::ControllerButtonDown(const wchar_t* name, LPARAM index) {
    const std::string controllerName = name ? qv::Narrow(name) : "";
    TJsonLine line("button_down");
    line.Str("controller", name).Int("index", index);
    for (const TController& controller : FControllers) {
        if (!qv::SameText(controller.Name, controllerName)) continue;
        // Only the first controller whose name matches, ignoring case, is tried: an index outside
        // its buttons ends the search with result 0, even if a later controller of that name has
        // the button.
        if (index < 0 || index >= static_cast<LPARAM>(controller.Buttons.size())) break;
        const TControllerButton& button = controller.Buttons[index];
        line.Str("button", button.Name);
        if (button.Command)
            line.Str("command", *button.Command);
        else
            line.Null("command");
        FJournal.Write(line.Int("result", 1));
        FLastEvents.push_back("button " + button.Name + " -> " +
                              button.Command.value_or("(no command)"));
        Repaint();
        return TRUE;
    }
    FJournal.Write(line.Int("result", 0));
    return FALSE;
}

std::string TStandIn::StatusText() const {
    std::string text =
        "TVTest stand-in for Quorvane's tests and demo. This is not a TV viewer.\n\n";
    text += "Driver: " + (FDriverPath.empty() ? std::string("(none)") : FDriverPath) + "\n";
    text += "Space " + std::to_string(FSpace) + ", channel " + std::to_string(FChannel) +
            ", service " + std::to_string(FService) + "\n";
    text += "Volume: " + std::to_string(FVolume) + (FMuted ? " (muted)" : "") +
            (FFullScreen ? ", full screen\n" : "\n");
    for (const auto& plugin : FPlugins)
        text += "Plug-in " + plugin->File + (plugin->Enabled ? ": enabled\n" : ": not enabled\n");
    // Only the last 8 events are listed; with fewer, i starts at 0 and all are shown, and with
    // none the loop does not run.
    const size_t shown = std::min<size_t>(FLastEvents.size(), 8);
    for (size_t i = FLastEvents.size() - shown; i < FLastEvents.size(); ++i)
        text += FLastEvents[i] + "\n";
    return text;
}

void TStandIn::Repaint() {
    // Without a main window state changes are only journaled; otherwise the whole client area is
    // marked for repainting with its background erased.
    if (FMainWindow) InvalidateRect(FMainWindow, nullptr, TRUE);
}
