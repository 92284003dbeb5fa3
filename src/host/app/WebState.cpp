/*
 * Turns a gathered TWebState into the JSON that the state route answers. WriteWebState writes one
 * object with a fixed key order and uses Optional to write null for each absent value. It reuses
 * WriteProgramme for the current and the next programme, and ClockText supplies their clock times.
 */
#include "host/app/WebState.h"

#include <cstdio>

namespace qv {

namespace {

// Writes the value through the given writer when it is present, else null, so each optional field
// still keeps its key.
template <class T, class Write>
void Optional(TJsonWriter& json, const std::optional<T>& value, Write write) {
    if (value)
        write(*value);
    else
        json.Null();
}

} // namespace

std::string ClockText(TLocalTime time) {
    // Keeps only the time of day. A negative remainder, such as one minute before a day boundary,
    // is moved into the day and gives "23:59".
    TLocalTime ofDay = time % MSecsPerDay;
    if (ofDay < 0) ofDay += MSecsPerDay;
    const auto minutes = static_cast<int>(ofDay / MSecsPerMinute);
    char text[8];
    // The hour is below 24 because ofDay is below a day, so the text fits in eight bytes.
    std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
    return text;
}

void WriteProgramme(TJsonWriter& json, const std::optional<TEPGInfo>& programme) {
    Optional(json, programme, [&](const TEPGInfo& p) {
        json.BeginObject()
            .Key("start")
            .String(ClockText(p.FStartTime))
            .Key("end")
            .String(ClockText(p.FEndTime))
            .Key("title")
            .String(p.FTitle)
            .EndObject();
    });
}

void WriteWebState(TJsonWriter& json, const TWebState& s) {
    auto integer = [&](int64_t v) { json.Int(v); };
    auto boolean = [&](bool v) { json.Bool(v); };
    json.BeginObject().Key("viewer").Bool(s.Viewer).Key("channel");
    Optional(json, s.Channel, [&](const TWebChannel& c) {
        json.BeginObject().Key("kind");
        Optional(json, c.Kind, integer);
        json.Key("position");
        Optional(json, c.Position, integer);
        json.Key("name")
            .String(c.Name)
            .Key("serviceId")
            .Int(c.ServiceId)
            .Key("networkId")
            .Int(c.NetworkId)
            .Key("transportStreamId")
            .Int(c.TransportStreamId)
            .EndObject();
    });
    json.Key("programme");
    WriteProgramme(json, s.Programmes.Current);
    json.Key("next");
    WriteProgramme(json, s.Programmes.Next);
    json.Key("volume");
    Optional(json, s.Volume, integer);
    json.Key("muted");
    Optional(json, s.Muted, boolean);
    json.Key("fullScreen");
    Optional(json, s.FullScreen, boolean);
    json.Key("timerMinutes");
    Optional(json, s.TimerMinutes, integer);
    json.Key("playback");
    Optional(json, s.Playback, [&](const TWebPlayback& p) {
        json.BeginObject()
            .Key("duration")
            .Int(p.Duration)
            .Key("position")
            .Int(p.Position)
            .EndObject();
    });
    // powerAction is never null; it is "none" by default.
    json.Key("powerAction").String(s.PowerAction).Key("lastError");
    Optional(json, s.LastError, [&](const std::string& text) { json.String(text); });
    json.EndObject();
}

} // namespace qv
