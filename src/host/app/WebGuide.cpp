/*
 * Builds the guide route: it checks kind and hours, then lets the channel guide write the JSON.
 */
#include "host/app/WebGuide.h"

namespace qv {

TWebApi::THandler GuideRoute(IChannelGuide& guide) {
    return [&guide](const THttpRequest& request, TJsonWriter& json) {
        const int32_t kind = WebKindParam(request);
        // Only a present hours is parsed; an absent one takes the default.
        const int32_t hours =
            request.Param("hours") ? WebIntParam(request, "hours") : GuideDefaultHours;
        if (hours < 1 || hours > GuideMaxHours)
            throw EWebApiError(400, "要求が正しくありません", "hours must be 1 to 24");
        guide.WriteGuide(kind, hours, json);
    };
}

} // namespace qv
