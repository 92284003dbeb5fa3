/*
 * Answers the browser remote's JSON API. Handle strips WebApiPrefix, runs the route of that name
 * and turns any exception into a status with an error object. The routes read and drive TVTest
 * through the viewer bridge, look channels up in the catalogue, take programmes from the guide,
 * and pass PC-side buttons to the host actions. The timer and power sources are optional and are
 * asked on each request. Folder paths are cut out of every error detail before it goes out.
 */
#include "host/app/WebApi.h"

#include "base/Path.h"
#include "base/StrUtil.h"
#include "catalogue/BonDriverManager.h"
#include "host/app/LastError.h"
#include "host/app/WebState.h"
#include "host/viewer/ChannelMatch.h"
#include "host/viewer/ViewerCodes.h"
#include "protocol/ButtonCommands.h"

namespace qv {

namespace {

constexpr const char* FailedText = "処理できませんでした";

constexpr const char* BadRequestText = "要求が正しくありません";

// The user text goes out as given; only the technical detail has its folders removed.
std::string ErrorBody(const std::string& userText, const std::string& detail) {
    return TJsonWriter()
        .BeginObject()
        .Key("error")
        .String(userText)
        .Key("detail")
        .String(WithoutFolderPaths(detail))
        .EndObject()
        .Text();
}

EWebApiError NoViewer() {
    return EWebApiError(503, NoViewerText, "no TVTest window");
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDriveLetterAt(const std::string& text, size_t i) {
    // The drive letter may not follow another letter, so a letter, colon and separator inside a
    // word is not taken for a drive.
    return i + 2 < text.size() && IsAsciiLetter(text[i]) && text[i + 1] == ':' &&
           IsPathDelimiter(text[i + 2]) && (i == 0 || !IsAsciiLetter(text[i - 1]));
}

bool IsUncAt(const std::string& text, size_t i) {
    // Two backslashes followed by a name, as in \\server\share, start a path; a third backslash or
    // a blank after the two does not.
    return i + 2 < text.size() && text[i] == '\\' && text[i + 1] == '\\' &&
           !IsPathDelimiter(text[i + 2]) && text[i + 2] != ' ';
}

// A path runs to a quote, a line end, ": " or ", " (how our messages go on
// after one), or the end of the text. Blanks belong to its folders; its last
// part ends at the first blank, since the text may go on after it.
size_t PathEnd(const std::string& text, size_t start) {
    size_t end = start;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '"' || c == '\'' || c == '\n' || c == '\r') break;
        if ((c == ':' || c == ',') && end + 1 < text.size() && text[end + 1] == ' ') break;
    }
    size_t lastPart = start;
    for (size_t i = start; i < end; ++i)
        if (IsPathDelimiter(text[i])) lastPart = i + 1;
    // For open C:\Program Files\TVTest\TVTest.exe failed, the scan from C: reaches the end of the
    // text. The last part starts at TVTest.exe, and the blank after it ends the path, while the
    // blank inside Program Files is kept.
    const size_t blank = text.find(' ', lastPart);
    return blank < end ? blank : end;
}

} // namespace

std::string WithoutFolderPaths(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Text outside paths is copied byte by byte; each path found is replaced in one step and
        // the scan goes on after it.
        if (!IsDriveLetterAt(text, i) && !IsUncAt(text, i)) {
            out += text[i++];
            continue;
        }
        const size_t end = PathEnd(text, i);
        std::string path = text.substr(i, end - i);
        // Trailing separators are dropped before the name is taken from the last part.
        while (!path.empty() && IsPathDelimiter(path.back()))
            path.pop_back();
        const std::string name = ExtractFileName(path);
        // When no name comes out, or the name is the whole path, an ellipsis replaces it so that
        // no folder text remains.
        out += name.empty() || name == path ? std::string("…") : name;
        i = end;
    }
    return out;
}

int32_t WebIntParam(const THttpRequest& request, const char* name) {
    const std::string* text = request.Param(name);
    int32_t value = 0;
    if (!text || !TryStrToInt(*text, value))
        throw EWebApiError(400, BadRequestText,
                           std::string("argument ") + name + " missing or not an integer");
    return value;
}

int32_t WebKindParam(const THttpRequest& request) {
    const int32_t kind = WebIntParam(request, "kind");
    // Kinds outside the three spaces are refused before any call to the catalogue or the guide.
    if (kind < SPACE_TERRESTRIAL || kind > SPACE_CS)
        throw EWebApiError(400, BadRequestText, "kind must be 0, 1 or 2");
    return kind;
}

TWebApi::TWebApi(TViewerBridge& viewer, const IDriverCatalogue& catalogue, IChannelGuide& guide,
                 IHostActions& actions)
    : FViewer(viewer), FCatalogue(catalogue), FGuide(guide), FActions(actions) {
    AddRoute("state", [this](const THttpRequest&, TJsonWriter& json) { State(json); });
    AddRoute("channels", [this](const THttpRequest& q, TJsonWriter& json) { Channels(q, json); });
    AddRoute("select", [this](const THttpRequest& q, TJsonWriter& json) { Select(q, json); });
    AddRoute("button", [this](const THttpRequest& q, TJsonWriter& json) { Button(q, json); });
}

bool TWebApi::IsWebApiPath(const std::string& path) {
    return path.rfind(WebApiPrefix, 0) == 0;
}

void TWebApi::AddRoute(std::string name, THandler handler) {
    // Inserted at the front, so a route added later under the same name is found first and shadows
    // the earlier one.
    FRoutes.emplace(FRoutes.begin(), std::move(name), std::move(handler));
}

void TWebApi::Handle(const THttpRequest& request, THttpResponse& response) {
    // Set before dispatch, so error answers are JSON too and are never cached.
    response.ContentType = "application/json; charset=utf-8";
    response.Headers.emplace_back("Cache-Control", "no-store");
    // Meaningful only for paths that IsWebApiPath accepts; what follows the prefix is the route
    // name.
    const std::string name = request.Path.substr(std::string(WebApiPrefix).size());
    TJsonWriter json;
    try {
        for (const auto& [route, handler] : FRoutes) {
            if (route != name) continue;
            handler(request, json);
            // The body is set only after the handler returns, so a handler that throws halfway
            // leaves no partial JSON behind.
            response.Body = json.Text();
            return;
        }
        throw EWebApiError(404, "見つかりません", "no such API: " + name);
    } catch (const EWebApiError& e) {
        response.Status = e.Status;
        response.Body = ErrorBody(e.UserText, e.what());
    } catch (const std::exception& e) {
        response.Status = 500;
        response.Body = ErrorBody(FailedText, e.what());
    }
}

void TWebApi::State(TJsonWriter& json) {
    TWebState s;
    const TWindow viewer = FViewer.GetViewerWindow();
    const std::optional<TViewerState> v =
        viewer ? FViewer.ReadViewerState(viewer) : std::optional<TViewerState>();
    s.Viewer = v.has_value();
    if (v) {
        s.Volume = v->Volume;
        s.Muted = v->Muted;
        s.FullScreen = v->FullScreen;
        if (v->TvtPlay) s.Playback = TWebPlayback{v->Duration, v->Position};
    }
    if (v && v->ChannelKnown) {
        // Starts from what TVTest reports; kind and position stay empty unless the catalogue
        // matches.
        TWebChannel c{std::nullopt, std::nullopt, v->ChannelName,
                      v->ServiceId, v->NetworkId, v->TransportStreamId};
        bool hideFreeCA = false;
        if (auto m = MatchCatalogueChannel(FCatalogue, v->DriverPath, v->Space, v->Channel,
                                           v->ServiceId)) {
            c.Kind = m->Kind;
            c.Position = m->Position;
            c.Name = m->Channel->FName;
            hideFreeCA = m->Channel->FState3;
            // Ids that the viewer reported as 0 are filled from the catalogue entry, so the guide
            // lookup below gets the fullest ids known.
            if (c.ServiceId == 0) c.ServiceId = m->Channel->FServiceID;
            if (c.NetworkId == 0) c.NetworkId = m->Channel->FNetworkID;
            if (c.TransportStreamId == 0) c.TransportStreamId = m->Channel->FTransportStreamID;
        }
        try {
            s.Programmes =
                FGuide.Programmes(c.ServiceId, c.NetworkId, c.TransportStreamId, hideFreeCA);
        } catch (const EQuorvaneError&) {
            // A guide that cannot be rebuilt: the state without programmes
            // (the channel lists tell the user why).
        }
        s.Channel = std::move(c);
    }
    if (FTimerMinutes) s.TimerMinutes = FTimerMinutes();
    // While TVTest runs the power key closes it; without, the layout's action runs.
    s.PowerAction = viewer ? "closeViewer"
                           : PowerActionName(FPowerActions ? FPowerActions().PowerOffAction
                                                           : int32_t(POWER_NONE));
    // Read on each request, so a failure recorded by any thread shows until it is cleared or
    // overwritten.
    s.LastError = LastError();
    WriteWebState(json, s);
}

void TWebApi::Channels(const THttpRequest& request, TJsonWriter& json) {
    const int32_t kind = WebKindParam(request);
    const std::vector<TChannelRow> rows = FGuide.ChannelRows(kind);
    // Shape: an object with kind and a channels array of position, name, serviceId, programme and
    // next, where WriteProgramme writes the last two.
    json.BeginObject().Key("kind").Int(kind).Key("channels").BeginArray();
    for (const TChannelRow& row : rows) {
        json.BeginObject()
            .Key("position")
            .Int(row.Position)
            .Key("name")
            .String(row.Channel->FName)
            .Key("serviceId")
            .Int(row.Channel->FServiceID)
            .Key("programme");
        WriteProgramme(json, row.Programmes.Current);
        json.Key("next");
        WriteProgramme(json, row.Programmes.Next);
        json.EndObject();
    }
    json.EndArray().EndObject();
}

void TWebApi::RequireAnsweringViewer() {
    const TWindow viewer = FViewer.GetViewerWindow();
    if (!viewer) throw NoViewer();
    // These are two different 503 answers: no window at all, or a window whose plug-in gives no
    // state.
    if (!FViewer.ReadViewerState(viewer))
        throw EWebApiError(503, ViewerSilentText, "the plug-in does not answer");
}

void TWebApi::Select(const THttpRequest& request, TJsonWriter& json) {
    const int32_t kind = WebKindParam(request);
    const int32_t position = WebIntParam(request, "position");
    // The catalogue is checked first, so an unknown channel answers 404 even while no TVTest runs.
    if (!FCatalogue.GetChannel(kind, position))
        throw EWebApiError(404, "そのチャンネルはありません",
                           "no channel " + std::to_string(position) + " of kind " +
                               std::to_string(kind));
    RequireAnsweringViewer();
    if (!FViewer.SelectChannel(kind, position))
        throw EWebApiError(500, "チャンネルを切り替えられませんでした",
                           "TVTest refused the channel with every driver");
    json.BeginObject().Key("ok").Bool(true).EndObject();
}

void TWebApi::Button(const THttpRequest& request, TJsonWriter& json) {
    const int32_t id = WebIntParam(request, "id");
    if (id < 0 || id >= LayoutCommandCount)
        throw EWebApiError(400, BadRequestText, "id must be 0 to 39");
    CarryOutButton(id);
    json.BeginObject().Key("ok").Bool(true).EndObject();
}

// As "/ButtonDown" does it, but every way it can fail is told.
void TWebApi::CarryOutButton(int32_t id) {
    const TWindow viewer = FViewer.GetViewerWindow();
    // Ids below CommandViewerButtonCount are TVTest's own buttons and go to the plug-in; a reply
    // of 0 means the plug-in did not take the button.
    if (id < CommandViewerButtonCount) {
        if (!viewer) throw NoViewer();
        if (FViewer.SendViewerCommand(viewer, CMD_BUTTON_DOWN, id) == 0)
            throw EWebApiError(503, ViewerSilentText, "the plug-in did not take the button");
        return;
    }
    // Read once per press; a missing source counts as none for both buttons.
    const TPowerActions layout = FPowerActions ? FPowerActions() : TPowerActions{};
    switch (id) {
    case CommandPowerOnWol:
    case CommandPowerOn:
        // With TVTest running, power on does nothing and answers ok; both power-on ids act alike.
        if (viewer) return; // on already
        FActions.MonitorOn();
        if (!FActions.LaunchViewer())
            throw EWebApiError(500, ViewerLaunchFailedText, "TVTest could not be started");
        return;
    case CommandPowerOff:
        if (viewer) {
            // Posted rather than run here: the main window's thread carries the button out, and
            // the answer does not wait for it.
            FActions.PostPowerButton();
            return;
        }
        // Without TVTest and with no action set, there is nothing to do, and this is reported as
        // no viewer (503).
        if (layout.PowerOffAction == POWER_NONE) throw NoViewer();
        if (!FActions.RunPowerOffAction())
            throw EWebApiError(500, PowerActionFailedText, "the power-off action did not start");
        return;
    case CommandTimer:
        if (viewer) {
            FActions.PostTimerButton(viewer);
            return;
        }
        if (layout.TimerAction == POWER_NONE) throw NoViewer();
        if (!FActions.RunTimerAction())
            throw EWebApiError(500, PowerActionFailedText, "the timer action did not start");
        return;
    default: // the page buttons only switch pages on the phone
        return;
    }
}

} // namespace qv
