// Test data through the generator, and what an instance of the library
// reports for it, copied out of its arrays.
#pragma once

#include <string>
#include <vector>

#include "EitWriter.h"
#include "base/TextConv.h"
#include "epglib/EpgInstance.h"

namespace qvtest {

// Every event lands on one fixed date with seconds left at their default, so tests vary only hour,
// minute and duration; the UTF-8 title becomes the UTF-16 text the generator writes.
inline qv::TEitEventPlan Event(uint16_t id, int hour, int minute, uint32_t durationSec,
                               const std::string& title) {
    qv::TEitEventPlan e;
    e.EventId = id;
    e.Year = 2026, e.Month = 12, e.Day = 17, e.Hour = hour, e.Minute = minute;
    e.DurationSec = durationSec;
    e.Title = qv::Utf8ToUtf16(title);
    return e;
}

// Section and last section number are both set to number, so each section claims to be the last of
// its table; version and number default to 0.
inline qv::TEitSectionPlan Section(uint8_t tableId, uint16_t onid, uint16_t tsid, uint16_t sid,
                                   std::vector<qv::TEitEventPlan> events, uint8_t version = 0,
                                   uint8_t number = 0) {
    qv::TEitSectionPlan s;
    s.TableId = tableId;
    s.OriginalNetworkId = onid, s.TransportStreamId = tsid, s.ServiceId = sid;
    s.Version = version;
    s.SectionNumber = s.LastSectionNumber = number;
    s.Events = std::move(events);
    return s;
}

// All sections go through one writer on one PID, 0x12 unless given, so small sections may share a
// packet; Finish gives the bytes of all packets.
inline std::vector<uint8_t> Packets(const std::vector<qv::TEitSectionPlan>& sections,
                                    uint16_t pid = 0x12) {
    qv::TTsPacketWriter writer(pid);
    for (const auto& s : sections)
        writer.AddSection(qv::BuildEitSection(s));
    return writer.Finish();
}

// Owned copies of a record's values, so results stay valid and comparable after the instance is
// used again; Name and Text stay empty without short info.
struct TEventCopy {
    uint16_t Id;
    bool StartValid;
    qv::TEpgSystemTime Start;
    bool DurationValid;
    uint32_t Duration;
    uint8_t FreeCA;
    bool HasShortInfo;
    std::string Name, Text;
    bool HasExtended = false;
    std::string Extended = {};
};

// Each record string must hold a null right after its length; that is checked before the text is
// converted to UTF-8.
inline std::string Text(const char16_t* s, uint16_t length) {
    EXPECT_EQ(s[length], u'\0');
    return qv::Utf16ToUtf8(std::u16string_view(s, length));
}

// Any status other than EpgOk gives an empty vector, so an unknown service and a failed call look
// the same to callers.
inline std::vector<TEventCopy> Events(qv::TEpgInstance& instance, uint16_t onid, uint16_t tsid,
                                      uint16_t sid) {
    uint32_t count = 0;
    const qv::TEpgEventRecord* list = nullptr;
    std::vector<TEventCopy> out;
    if (instance.EventList(onid, tsid, sid, &count, &list) != qv::EpgOk) return out;
    for (uint32_t i = 0; i < count; ++i) {
        const auto& r = list[i];
        // The two extended members keep their defaults here and are set only when extended info is
        // present.
        TEventCopy c{r.event_id,
                     r.startTimeValid != 0,
                     r.start,
                     r.durationValid != 0,
                     r.durationSec,
                     r.freeCAFlag,
                     r.shortInfo != nullptr,
                     {},
                     {}};
        if (r.shortInfo) {
            c.Name = Text(r.shortInfo->name, r.shortInfo->nameLength);
            c.Text = Text(r.shortInfo->text, r.shortInfo->textLength);
        }
        if (r.extInfo) {
            c.HasExtended = true;
            c.Extended = Text(r.extInfo->text_char, r.extInfo->text_length);
        }
        out.push_back(c);
    }
    return out;
}

inline std::vector<uint16_t> EventIds(qv::TEpgInstance& instance, uint16_t onid, uint16_t tsid,
                                      uint16_t sid) {
    std::vector<uint16_t> ids;
    for (const auto& e : Events(instance, onid, tsid, sid))
        ids.push_back(e.Id);
    return ids;
}

inline std::vector<std::string> Titles(qv::TEpgInstance& instance, uint16_t onid, uint16_t tsid,
                                       uint16_t sid) {
    std::vector<std::string> titles;
    for (const auto& e : Events(instance, onid, tsid, sid))
        titles.push_back(e.Name);
    return titles;
}

// "onid/tsid/sid" of every service the instance reports.
inline std::vector<std::string> Services(qv::TEpgInstance& instance) {
    uint32_t count = 0;
    const qv::TEpgServiceRecord* list = nullptr;
    // EXPECT records a failure but lets the helper go on and return what it has.
    EXPECT_EQ(instance.ServiceList(&count, &list), qv::EpgOk);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(std::to_string(list[i].original_network_id) + "/" +
                      std::to_string(list[i].transport_stream_id) + "/" +
                      std::to_string(list[i].service_id));
    return out;
}

// ASSERT in a void helper returns only from the helper on failure; the calling test goes on, and
// its own checks then fail.
inline void Feed(qv::TEpgInstance& instance, const std::vector<uint8_t>& packets) {
    ASSERT_EQ(instance.AddPackets(packets.data(), uint32_t(packets.size())), qv::EpgOk);
}

} // namespace qvtest
