#include "epglib/EpgDatabase.h"

#include <algorithm>
#include <tuple>

#include "epglib/Crc32Mpeg2.h"

namespace qv {

namespace {

// Present/following over schedule, then actual over other.
int Rank(uint8_t tableId) {
    return (IsPresentFollowing(tableId) ? 2 : 0) + (IsActualStream(tableId) ? 1 : 0);
}

} // namespace

void TEpgDatabase::AddSection(const uint8_t* section, size_t size) {
    // EPG data repeats each section many times: a repeat is recognised by
    // its header alone and costs no CRC. Whatever damage a repeat carries,
    // dropping it is right.
    TEitHeader h;
    if (!ReadEitHeader(section, size, h) || !h.Current) return;
    const TEpgServiceId id{h.OriginalNetworkId, h.TransportStreamId, h.ServiceId};
    const uint16_t slot = uint16_t(h.TableId << 8 | h.SectionNumber);
    auto service = FServices.find(id.Key());
    if (service != FServices.end()) {
        auto found = service->second.Sections.find(slot);
        if (found != service->second.Sections.end() && found->second.Version == h.Version) return;
    }
    if (Crc32Mpeg2(section, size) != 0) return;
    if (service == FServices.end()) service = FServices.emplace(id.Key(), TService{id, {}}).first;
    TSection& stored = service->second.Sections[slot];
    stored.Version = h.Version;
    stored.Sequence = ++FSequence;
    stored.Bytes.assign(section, section + size);
    stored.Events = ReadEitEvents(stored.Bytes.data(), size);
}

bool TEpgDatabase::TService::HasEvents() const {
    return std::any_of(Sections.begin(), Sections.end(),
                       [](const auto& s) { return !s.second.Events.empty(); });
}

std::vector<TEpgServiceId> TEpgDatabase::Services() const {
    std::vector<TEpgServiceId> ids;
    for (const auto& [key, service] : FServices)
        if (service.HasEvents()) ids.push_back(service.Id);
    return ids;
}

bool TEpgDatabase::Events(const TEpgServiceId& id, std::vector<const TEpgEvent*>& events) const {
    events.clear();
    auto found = FServices.find(id.Key());
    if (found == FServices.end()) return false;
    // Every copy of every event, then the best copy of each: sorted by id,
    // and within an id the best first.
    struct TCopy {
        uint16_t EventId;
        int Rank;
        uint64_t Sequence;
        const TEpgEvent* Event;
    };
    std::vector<TCopy> copies;
    for (const auto& [slot, section] : found->second.Sections) {
        const int rank = Rank(uint8_t(slot >> 8));
        for (const TEpgEvent& e : section.Events)
            copies.push_back({e.EventId, rank, section.Sequence, &e});
    }
    if (copies.empty()) return false;
    std::sort(copies.begin(), copies.end(), [](const TCopy& a, const TCopy& b) {
        return std::tie(a.EventId, b.Rank, b.Sequence) < std::tie(b.EventId, a.Rank, a.Sequence);
    });
    // Known starts first, by start; then by event id. A start is less than
    // 2^33 seconds after the MJD epoch, so one 64-bit key holds all three.
    std::vector<std::pair<uint64_t, const TEpgEvent*>> keyed;
    keyed.reserve(copies.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        if (i > 0 && copies[i].EventId == copies[i - 1].EventId) continue;
        const TEpgEvent& e = *copies[i].Event;
        const uint64_t start = e.StartValid ? uint64_t(e.StartKey) : uint64_t(1) << 40;
        keyed.emplace_back(start << 16 | e.EventId, &e);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    events.reserve(keyed.size());
    for (const auto& [key, event] : keyed)
        events.push_back(event);
    return true;
}

} // namespace qv
