/*
 * Writes the guide JSON. WriteGuideJson opens the object, WriteChannel writes each channel with
 * its events that overlap the window, and WriteEvent writes each event, with all times formatted
 * by IsoJapanTime.
 */
#include "host/lists/GuideReply.h"

#include <cstdio>

#include "catalogue/EPGInfoManager.h"

namespace qv {

namespace {

// freeCA is true for any nonzero FFreeCA.
void WriteEvent(TJsonWriter& json, const TEPGInfo& e) {
    json.BeginObject()
        .Key("start")
        .String(IsoJapanTime(e.FStartTime))
        .Key("end")
        .String(IsoJapanTime(e.FEndTime))
        .Key("title")
        .String(e.FTitle)
        .Key("text")
        .String(e.FDescription)
        .Key("extended")
        .String(e.FExtended)
        .Key("freeCA")
        .Bool(e.FFreeCA != 0)
        .EndObject();
}

void WriteChannel(TJsonWriter& json, const TGuideChannel& c, TLocalTime from, TLocalTime to) {
    json.BeginObject()
        .Key("position")
        .Int(c.Position)
        .Key("name")
        .String(c.Name)
        .Key("serviceId")
        .Int(c.ServiceId)
        .Key("events")
        .BeginArray();
    // A channel without EPG data still appears, with an empty events array.
    if (c.Events)
        for (const TEPGInfo& e : *c.Events) {
            // With from at 21:00 and to at 03:00, an event starting at 03:00 ends the loop, and
            // one ending exactly at 21:00 is skipped.
            if (e.FStartTime >= to) break; // ascending by start: nothing later overlaps
            if (e.FEndTime > from) WriteEvent(json, e);
        }
    json.EndArray().EndObject();
}

} // namespace

std::string IsoJapanTime(TLocalTime time) {
    const TLocalTimeParts t = DecodeLocalTime(time);
    // The offset is fixed text, not computed from a time zone.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+09:00", t.Year, t.Month, t.Day,
                  t.Hour, t.Minute, t.Second);
    return text;
}

void WriteGuideJson(TJsonWriter& json, int32_t kind, TLocalTime from, TLocalTime to,
                    const std::vector<TGuideChannel>& channels) {
    json.BeginObject()
        .Key("kind")
        .Int(kind)
        .Key("from")
        .String(IsoJapanTime(from))
        .Key("to")
        .String(IsoJapanTime(to))
        .Key("channels")
        .BeginArray();
    for (const TGuideChannel& c : channels)
        WriteChannel(json, c, from, to);
    json.EndArray().EndObject();
}

} // namespace qv
