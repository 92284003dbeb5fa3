// The programme guide of one kind of channel as the browser remote's JSON
// ("/web/api/guide"): the channels in list order, each with its programmes
// that overlap the hours asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/JsonWriter.h"
#include "catalogue/LocalTime.h"

namespace qv {

class TEPGInfo;

struct TGuideChannel {
    int32_t Position; // among the catalogue's channels of the kind
    std::string Name; // UTF-8
    int32_t ServiceId;
    const std::vector<TEPGInfo>* Events; // ascending by start; null without EPG data
};

// "2026-12-17T21:00:00+09:00": the host's local time is Japan time.
std::string IsoJapanTime(TLocalTime time);

// {"kind", "from", "to", "channels": [{"position", "name", "serviceId",
// "events": [{"start", "end", "title", "text", "extended", "freeCA"}]}]};
// an event is listed when it ends after `from` and starts before `to`.
void WriteGuideJson(TJsonWriter& json, int32_t kind, TLocalTime from, TLocalTime to,
                    const std::vector<TGuideChannel>& channels);

} // namespace qv
