// The browser remote's own API under "/web/api/": a table of routes, each
// answering JSON. Only the browser remote uses it; the app's paths and
// replies stay as they are. Errors are {"error": Japanese text for the
// user, "detail": the host's own text without folder paths} with a status
// that says what kind of failure it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/JsonWriter.h"
#include "catalogue/DriverCatalogue.h"
#include "host/app/HostActions.h"
#include "host/app/PowerActions.h"
#include "host/lists/ChannelGuide.h"
#include "host/net/HttpRequest.h"
#include "host/viewer/ViewerBridge.h"

namespace qv {

constexpr const char* WebApiPrefix = "/web/api/";

// A failure the browser remote is told about as it is.
class EWebApiError : public EQuorvaneError {
  public:
    EWebApiError(int status, std::string userText, const std::string& detail)
        : EQuorvaneError(detail), Status(status), UserText(std::move(userText)) {}
    int Status;
    std::string UserText;
};

// The texts the browser remote shows.
constexpr const char* NoViewerText = "TVTestが起動していません";
constexpr const char* ViewerSilentText = "TVTestが応答しません";

// The text with every Windows path ("C:\...", "\\server\...") cut to its
// last part, so that an error detail never shows the PC's folders.
std::string WithoutFolderPaths(const std::string& text);

class TWebApi {
  public:
    // Answers one route; throws EWebApiError (or any error, a 500).
    using THandler = std::function<void(const THttpRequest&, TJsonWriter&)>;
    using TTimerSource = std::function<std::optional<int32_t>()>;

    // Everything given must outlive the API.
    TWebApi(TViewerBridge& viewer, const IDriverCatalogue& catalogue, IChannelGuide& guide,
            IHostActions& actions);

    static bool IsWebApiPath(const std::string& path);
    // `name` is the path after "/web/api/"; a later route of the same name wins.
    void AddRoute(std::string name, THandler handler);
    // The sleep timer's minutes left and the layout's power actions (neither
    // set: no timer, no action).
    void SetTimerSource(TTimerSource source) { FTimerMinutes = std::move(source); }
    void SetPowerActionSource(TPowerActionSource source) { FPowerActions = std::move(source); }

    void Handle(const THttpRequest& request, THttpResponse& response);

  private:
    void State(TJsonWriter& json);
    void Channels(const THttpRequest& request, TJsonWriter& json);
    void Select(const THttpRequest& request, TJsonWriter& json);
    void Button(const THttpRequest& request, TJsonWriter& json);
    void CarryOutButton(int32_t id); // throws when it could not be carried out
    void RequireAnsweringViewer();   // throws 503 when none runs or it does not answer

    TViewerBridge& FViewer;
    const IDriverCatalogue& FCatalogue;
    IChannelGuide& FGuide;
    IHostActions& FActions;
    TTimerSource FTimerMinutes;
    TPowerActionSource FPowerActions;
    std::vector<std::pair<std::string, THandler>> FRoutes;
};

// The kind argument of a request (0, 1 or 2); throws a 400 otherwise.
int32_t WebKindParam(const THttpRequest& request);
// An integer argument; throws a 400 when absent or not an int32.
int32_t WebIntParam(const THttpRequest& request, const char* name);

} // namespace qv
