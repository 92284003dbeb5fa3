/*
 * Implements one library instance. AddPackets feeds whole packets through the section reader,
 * whose sink stores each finished section in the database. ServiceList and EventList turn the
 * database into flat record arrays held in member vectors, so the arrays stay valid after the call
 * returns. All three take the instance lock, so packets and queries from different threads do not
 * interleave. TEpgInstances maps ids to shared instances under its own lock.
 */
#include "epglib/EpgInstance.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "epglib/AribText.h"
#include "epglib/EitSection.h"

namespace qv {

namespace {

TEpgSystemTime SystemTime(const TEpgTime& t) {
    // The last member is set to 0.
    return {t.Year, t.Month, t.DayOfWeek, t.Day, t.Hour, t.Minute, t.Second, 0};
}

uint16_t Length16(size_t length) {
    // Only the reported length is capped at 65535; the text itself stays whole and
    // zero-terminated.
    return uint16_t(std::min<size_t>(length, 0xFFFF));
}

} // namespace

TEpgInstance::TEpgInstance()
    : FReader(
          [this](const uint8_t* section, size_t size) { FDatabase.AddSection(section, size); }) {}

uint32_t TEpgInstance::AddPackets(const uint8_t* data, uint32_t size) {
    // For example, 376 bytes are two packets, while 200 bytes are rejected with nothing read.
    if (!data || size == 0 || size % TsPacketSize != 0) return EpgFailed;
    std::lock_guard<std::mutex> lock(FLock);
    for (uint32_t at = 0; at < size; at += TsPacketSize)
        FReader.AddPacket(data + at);
    return EpgOk;
}

uint32_t TEpgInstance::ServiceList(uint32_t* count, const TEpgServiceRecord** list) {
    if (!count || !list) return EpgFailed;
    std::lock_guard<std::mutex> lock(FLock);
    // Rebuilding the list invalidates the pointer the previous call handed out.
    FServices.clear();
    for (const TEpgServiceId& id : FDatabase.Services())
        FServices.push_back({id.OriginalNetworkId, id.TransportStreamId, id.ServiceId, nullptr});
    *count = uint32_t(FServices.size());
    *list = FServices.empty() ? nullptr : FServices.data();
    return EpgOk;
}

uint32_t TEpgInstance::EventList(uint16_t onid, uint16_t tsid, uint16_t sid, uint32_t* count,
                                 const TEpgEventRecord** list) {
    if (!count || !list) return EpgFailed;
    *count = 0;
    *list = nullptr;
    std::lock_guard<std::mutex> lock(FLock);
    std::vector<const TEpgEvent*> events;
    // On failure the outputs stay zero and null.
    if (!FDatabase.Events({onid, tsid, sid}, events)) return EpgFailed;

    // Every text goes into one buffer, each zero-terminated; the records
    // point into it once it is complete (it moves while it grows).
    FEvents.assign(events.size(), TEpgEventRecord{});
    FShortInfos.assign(events.size(), TEpgShortInfo{});
    FExtendedInfos.assign(events.size(), TEpgExtendedInfo{});
    FTexts.clear();
    // Offsets, not pointers, because FTexts reallocates while it grows.
    struct TSpan {
        size_t At = SIZE_MAX, Length = 0; // in FTexts; At SIZE_MAX for none
    };
    std::vector<std::array<TSpan, 3>> spans(events.size()); // name, text, extended
    // Records the offset before decoding and the length after, then adds a terminator that the
    // length excludes. For example, with FTexts at size 10 and 5 units decoded, the span is {10,
    // 5} and the size becomes 16.
    auto append = [this](auto&& decode) {
        TSpan span{FTexts.size(), 0};
        decode();
        span.Length = FTexts.size() - span.At;
        FTexts += u'\0';
        return span;
    };
    for (size_t i = 0; i < events.size(); ++i) {
        const TEpgEvent& e = *events[i];
        TEpgEventRecord& r = FEvents[i];
        r.event_id = e.EventId;
        TEpgTime start;
        // The start is decoded from the section bytes only now; DecodeEpgTime checks it again.
        r.startTimeValid = e.StartValid && DecodeEpgTime(e.StartField, start);
        if (r.startTimeValid) r.start = SystemTime(start);
        r.durationValid = e.DurationValid;
        r.durationSec = e.DurationSec;
        r.freeCAFlag = e.FreeCA;
        if (e.HasShortInfo) {
            // Name and text are appended as a pair, each with its terminator, even when empty, so
            // a set name span implies a set text span.
            spans[i][0] = append([&] { AppendAribText(e.Name, e.NameLength, FTexts); });
            spans[i][1] = append([&] { AppendAribText(e.Text, e.TextLength, FTexts); });
        }
        if (e.Extended)
            spans[i][2] =
                append([&] { AppendExtendedEventText(e.Extended, e.ExtendedLength, FTexts); });
    }
    // Pointers are taken only after the last append, once FTexts no longer moves.
    const char16_t* const texts = FTexts.data();
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& [name, text, extended] = spans[i];
        if (name.At != SIZE_MAX) {
            FShortInfos[i] = {Length16(name.Length), texts + name.At, Length16(text.Length),
                              texts + text.At};
            FEvents[i].shortInfo = &FShortInfos[i];
        }
        if (extended.At != SIZE_MAX) {
            FExtendedInfos[i] = {Length16(extended.Length), texts + extended.At};
            FEvents[i].extInfo = &FExtendedInfos[i];
        }
    }
    *count = uint32_t(FEvents.size());
    *list = FEvents.data();
    return EpgOk;
}

uint32_t TEpgInstances::Create() {
    // The instance is built before the lock is taken, so the lock is not held while it is
    // constructed.
    auto instance = std::make_shared<TEpgInstance>();
    std::lock_guard<std::mutex> lock(FLock);
    const uint32_t id = FNextId++;
    if (FNextId == 0) FNextId = 1; // 0 is never an id
    FInstances.emplace_back(id, std::move(instance));
    return id;
}

// Erasing drops only the list's reference; a caller holding the pointer from Find keeps the
// instance alive until it lets go.
bool TEpgInstances::Destroy(uint32_t id) {
    std::lock_guard<std::mutex> lock(FLock);
    auto found = std::find_if(FInstances.begin(), FInstances.end(),
                              [id](const auto& entry) { return entry.first == id; });
    if (found == FInstances.end()) return false;
    FInstances.erase(found);
    return true;
}

// A linear search that returns a copy of the shared pointer.
std::shared_ptr<TEpgInstance> TEpgInstances::Find(uint32_t id) {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& [key, instance] : FInstances)
        if (key == id) return instance;
    return nullptr;
}

} // namespace qv
