/*
 * Answers each phone or browser request by its path: list paths go to IListReplies, viewer
 * commands through TViewerBridge, and power and timer buttons to IHostActions. Layout, web-API and
 * web-asset paths fill the response themselves; every other path gets a text/plain body, where an
 * empty reply becomes "ERROR". FLayoutSource, FWebApi and FComputerName are set through the
 * setters after construction, and requests read them.
 */
#include "host/app/CommandHandler.h"

#include "base/Errors.h"
#include "base/StrUtil.h"
#include "host/viewer/ViewerCodes.h"
#include "host/net/BrowserGuard.h"
#include "protocol/ButtonCommands.h"
#include "web/WebAssets.h"

namespace qv {

namespace {

constexpr const char* ReplyOK = "OK";
// Sent whenever a handler returns an empty string, including for an unknown path.
constexpr const char* ReplyError = "ERROR";

// Absent or not a signed decimal within int32: the default.
int32_t IntParam(const THttpRequest& request, const char* name, int32_t fallback) {
    const std::string* value = request.Param(name);
    return value ? StrToIntDef(*value, fallback) : fallback;
}

} // namespace

TCommandHandler::TCommandHandler(TViewerBridge& viewer, IListReplies& lists, IHostActions& actions)
    : FViewer(viewer), FLists(lists), FActions(actions) {}

void TCommandHandler::HTTPServerCommandGet(const THttpRequest& request, THttpResponse& response) {
    // The refusal check comes before any dispatch, so a refused request reaches no handler and
    // gets 403 with the reason.
    if (const char* refusal = BrowserRequestRefusal(request, FComputerName)) {
        response.Status = 403;
        response.Body = std::string("Forbidden: ") + refusal;
        return;
    }
    const std::string& path = request.Path;
    std::string reply;
    if (path == "/GetFileList") {
        reply = FLists.GetFileListText(IntParam(request, "dir", -1));
    } else if (path == "/GetChannelList") {
        reply = FLists.GetChannelListText(IntParam(request, "space", 0));
    } else if (path == "/ButtonDown") {
        reply = ButtonDown(IntParam(request, "button", -1));
    } else if (path == "/SelectUHF") {
        // The kind comes from the path (0, 1, 2); the row is resolved against the last channel
        // list's map.
        reply = SelectChannelRow(0, IntParam(request, "channel", 0));
    } else if (path == "/SelectBS") {
        reply = SelectChannelRow(1, IntParam(request, "channel", 0));
    } else if (path == "/SelectCS") {
        reply = SelectChannelRow(2, IntParam(request, "channel", 0));
    } else if (path == "/SelectFile") {
        // The bridge gets the row and a resolver, so the file path is looked up through the list
        // state.
        FViewer.SelectFile(IntParam(request, "index", 0),
                           [this](int32_t row) { return FLists.FilePathOfRow(row); });
        reply = ReplyOK;
    } else if (path == "/SetVolume") {
        reply = SetVolume(IntParam(request, "volume", 0));
    } else if (path == "/Seek") {
        reply = Seek(IntParam(request, "position", 0));
    } else if (path == "/GetDuration") {
        reply = TvtPlayNumber(TVTPLAY_GET_DURATION);
    } else if (path == "/GetPosition") {
        reply = TvtPlayNumber(TVTPLAY_GET_POSITION);
    } else if (path == "/GetRemoconData") {
        RemoconData(response);
        return;
    } else if (path == "/Exit") {
        // "/Exit" only answers OK; nothing is closed here.
        reply = ReplyOK;
    } else if (FWebApi && TWebApi::IsWebApiPath(path)) {
        FWebApi->Handle(request, response);
        return;
    } else if (IsWebPath(path)) {
        WebRemote(path, response);
        return;
    }
    response.ContentType = "text/plain";
    response.Body = reply.empty() ? ReplyError : reply;
}

std::string TCommandHandler::ButtonDown(int32_t button) {
    TWindow viewer = FViewer.GetViewerWindow();
    // A missing or out-of-range button gives an empty reply, so the phone sees "ERROR".
    if (button < 0 || button >= LayoutCommandCount) return std::string();
    if (button < CommandViewerButtonCount) {
        // Without a viewer the button is dropped, but the reply is still OK.
        if (viewer) FViewer.SendViewerCommand(viewer, CMD_BUTTON_DOWN, button);
    } else if (button == CommandPowerOnWol || button == CommandPowerOn) {
        if (!viewer) {
            FActions.MonitorOn();
            FActions.LaunchViewer();
        }
    } else if (button == CommandPowerOff) {
        // With a viewer, the press is posted to the main thread; without one, the layout's
        // power-off action runs.
        if (viewer)
            FActions.PostPowerButton();
        else
            FActions.RunPowerOffAction();
    } else if (button == CommandTimer) {
        if (viewer)
            FActions.PostTimerButton(viewer);
        else
            FActions.RunTimerAction();
    }
    // The page buttons (CommandTerrestrial to CommandFile) only switch pages on the phone.
    return ReplyOK;
}

std::string TCommandHandler::SelectChannelRow(int32_t kind, int32_t row) {
    // The map of the last channel list, whatever kind it listed.
    int32_t position = FLists.ChannelPositionOfRow(row);
    FViewer.SelectChannel(kind, position);
    return ReplyOK;
}

std::string TCommandHandler::SetVolume(int32_t volume) {
    if (TWindow viewer = FViewer.GetViewerWindow())
        FViewer.SendViewerCommand(viewer, CMD_SET_VOLUME, volume);
    return ReplyOK;
}

std::string TCommandHandler::Seek(int32_t perMille) {
    TWindow viewer = FViewer.GetViewerWindow();
    if (!viewer) return ReplyOK;
    auto duration = static_cast<int32_t>(FViewer.SendTvtPlay(viewer, TVTPLAY_GET_DURATION, 0));
    // A zero duration means nothing to seek in, so no seek is sent.
    if (duration == 0) return ReplyOK;
    // 64 bits: a duration near 2^31 times 1000 would overflow 32; the quotient
    // truncates toward zero and its low 32 bits are the target.
    int64_t target = int64_t(duration) * int64_t(perMille) / 1000;
    FViewer.SendTvtPlay(viewer, TVTPLAY_SEEK, static_cast<int32_t>(static_cast<uint32_t>(target)));
    return ReplyOK;
}

std::string TCommandHandler::TvtPlayNumber(int32_t code) {
    TWindow viewer = FViewer.GetViewerWindow();
    // No viewer: an empty reply, which becomes "ERROR".
    if (!viewer) return std::string();
    return std::to_string(static_cast<int32_t>(FViewer.SendTvtPlay(viewer, code, 0)));
}

void TCommandHandler::RemoconData(THttpResponse& response) {
    response.ContentType = "application/octet-stream";
    // The header states that this failure reaches the phone as status 500.
    if (!FLayoutSource) throw EOpenError("remocon.dat cannot be read: no layout is connected");
    response.Body = FLayoutSource();
}

void TCommandHandler::WebRemote(const std::string& path, THttpResponse& response) {
    const TWebAsset* asset = FindWebAsset(path);
    // A web path with no matching asset gets 404 with no content type set.
    if (!asset) {
        response.Status = 404;
        response.Body = "Not Found";
        return;
    }
    response.ContentType = std::string(WebContentType(asset->Name));
    response.Body = std::string(asset->Bytes);
    // Every entry of WebHeaders is added to each asset's response.
    for (size_t i = 0; i < WebHeaderCount; ++i)
        response.Headers.emplace_back(std::string(WebHeaders[i].Name),
                                      std::string(WebHeaders[i].Value));
}

} // namespace qv
