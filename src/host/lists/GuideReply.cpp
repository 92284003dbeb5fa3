#include "host/lists/GuideReply.h"

#include <cstdio>

#include "catalogue/EPGInfoManager.h"

namespace qv {

namespace {

void AppendField(std::string& out, const char* name, const std::string& value) {
    out += '"';
    out += name;
    out += "\":";
    AppendJsonString(out, value);
}

void AppendEvent(std::string& out, const TEPGInfo& e) {
    out += '{';
    AppendField(out, "start", IsoJapanTime(e.FStartTime));
    out += ',';
    AppendField(out, "end", IsoJapanTime(e.FEndTime));
    out += ',';
    AppendField(out, "title", e.FTitle);
    out += ',';
    AppendField(out, "text", e.FDescription);
    out += ',';
    AppendField(out, "extended", e.FExtended);
    out += e.FFreeCA ? ",\"freeCA\":true}" : ",\"freeCA\":false}";
}

void AppendChannel(std::string& out, const TGuideChannel& c, TLocalTime from, TLocalTime to) {
    out += "{\"position\":" + std::to_string(c.Position) + ',';
    AppendField(out, "name", c.Name);
    out += ",\"serviceId\":" + std::to_string(c.ServiceId) + ",\"events\":[";
    if (c.Events) {
        bool first = true; // ascending by start: past `to` nothing overlaps any more
        for (const TEPGInfo& e : *c.Events) {
            if (e.FStartTime >= to) break;
            if (e.FEndTime <= from) continue;
            if (!first) out += ',';
            first = false;
            AppendEvent(out, e);
        }
    }
    out += "]}";
}

} // namespace

std::string IsoJapanTime(TLocalTime time) {
    const TLocalTimeParts t = DecodeLocalTime(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+09:00", t.Year, t.Month, t.Day,
                  t.Hour, t.Minute, t.Second);
    return text;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string GuideReplyJson(int32_t kind, TLocalTime from, TLocalTime to,
                           const std::vector<TGuideChannel>& channels) {
    std::string out = "{\"kind\":" + std::to_string(kind) + ',';
    AppendField(out, "from", IsoJapanTime(from));
    out += ',';
    AppendField(out, "to", IsoJapanTime(to));
    out += ",\"channels\":[";
    for (size_t i = 0; i < channels.size(); ++i) {
        if (i) out += ',';
        AppendChannel(out, channels[i], from, to);
    }
    out += "]}";
    return out;
}

} // namespace qv
