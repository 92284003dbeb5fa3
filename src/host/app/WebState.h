// The browser remote's view of what is happening, as "/web/api/state"
// answers it, and the JSON of its parts. Gathered by the web API; kept as
// plain values so the JSON can be checked on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/JsonWriter.h"
#include "catalogue/EPGInfoManager.h"

namespace qv {

struct TWebChannel {
    std::optional<int32_t> Kind;     // 0, 1, 2; empty when not in the catalogue
    std::optional<int32_t> Position; // in the catalogue's list of that kind
    std::string Name;
    int32_t ServiceId = 0, NetworkId = 0, TransportStreamId = 0;
};

struct TWebPlayback {
    int32_t Duration = 0, Position = 0; // ms
};

struct TWebState {
    bool Viewer = false;
    std::optional<TWebChannel> Channel;
    TProgrammePair Programmes;
    std::optional<int32_t> Volume;
    std::optional<bool> Muted, FullScreen;
    std::optional<int32_t> TimerMinutes;
    std::optional<TWebPlayback> Playback;
    std::string PowerAction = "none";
    std::optional<std::string> LastError;
};

// "HH:MM" of a local date-time.
std::string ClockText(TLocalTime time);
// {"start": "HH:MM", "end": "HH:MM", "title": ...} or null.
void WriteProgramme(TJsonWriter& json, const std::optional<TEPGInfo>& programme);
void WriteWebState(TJsonWriter& json, const TWebState& state);

} // namespace qv
