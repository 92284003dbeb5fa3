// "/web/api/guide?kind=K&hours=H": the programme guide of a kind of channel
// for the next H hours (1 to 24, 6 when absent), one route of the web API.
#pragma once

#include "host/app/WebApi.h"

namespace qv {

constexpr int32_t GuideDefaultHours = 6, GuideMaxHours = 24;

TWebApi::THandler GuideRoute(IChannelGuide& guide);

} // namespace qv
