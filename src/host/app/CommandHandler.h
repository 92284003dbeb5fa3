// The phone's commands: one HTTP path each, answered with a short text, a
// list, a number or the layout stream.
#pragma once

#include <functional>
#include <string>

#include "host/app/HostActions.h"
#include "host/app/WebApi.h"
#include "host/net/HttpRequest.h"
#include "host/lists/ListReplies.h"
#include "host/viewer/ViewerBridge.h"

namespace qv {

class TCommandHandler {
  public:
    // The served layout stream; throws when remocon.dat cannot be read.
    using TLayoutSource = std::function<std::string()>;

    TCommandHandler(TViewerBridge& viewer, IListReplies& lists, IHostActions& actions);

    // Until the layout is connected "/GetRemoconData" fails with status 500.
    void SetLayoutSource(TLayoutSource source) { FLayoutSource = std::move(source); }
    // This PC's host name, which browsers may use besides its addresses.
    void SetComputerName(std::string name) { FComputerName = std::move(name); }
    // The browser remote's API under "/web/api/"; without it those paths are 404.
    void SetWebApi(TWebApi* api) { FWebApi = api; }

    // The handler of the HTTP server, for every request.
    void HTTPServerCommandGet(const THttpRequest& request, THttpResponse& response);

  private:
    std::string ButtonDown(int32_t button);
    std::string SelectChannelRow(int32_t kind, int32_t row);
    std::string SetVolume(int32_t volume);
    std::string Seek(int32_t perMille);
    std::string TvtPlayNumber(int32_t code);
    void RemoconData(THttpResponse& response);
    static void WebRemote(const std::string& path, THttpResponse& response);

    TViewerBridge& FViewer;
    IListReplies& FLists;
    IHostActions& FActions;
    TLayoutSource FLayoutSource;
    TWebApi* FWebApi = nullptr;
    std::string FComputerName;
};

} // namespace qv
