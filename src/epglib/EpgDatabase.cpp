#include "epglib/EpgDatabase.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace qv {

namespace {

// Present/following over schedule, then actual over other.
int Rank(uint8_t tableId) {
    return (IsPresentFollowing(tableId) ? 2 : 0) + (IsActualStream(tableId) ? 1 : 0);
}

} // namespace

void TEpgDatabase::AddSection(const uint8_t* section, size_t size) {
    TEitHeader h;
    if (!ReadEitHeader(section, size, h) || !h.Current) return;
    const TEpgServiceId id{h.OriginalNetworkId, h.TransportStreamId, h.ServiceId};
    TService& service = FServices[id.Key()];
    service.Id = id;
    const uint16_t slot = uint16_t(h.TableId << 8 | h.SectionNumber);
    auto found = service.Sections.find(slot);
    if (found != service.Sections.end() && found->second.Version == h.Version) return;
    TSection& stored = found != service.Sections.end() ? found->second : service.Sections[slot];
    stored.Version = h.Version;
    stored.Sequence = ++FSequence;
    stored.Events = ReadEitEvents(section, size);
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
    struct TChoice {
        const TEpgEvent* Event;
        int Rank;
        uint64_t Sequence;
    };
    std::unordered_map<uint16_t, TChoice> chosen;
    for (const auto& [slot, section] : found->second.Sections) {
        const int rank = Rank(uint8_t(slot >> 8));
        for (const TEpgEvent& e : section.Events) {
            auto [at, added] = chosen.try_emplace(e.EventId, TChoice{&e, rank, section.Sequence});
            TChoice& c = at->second;
            if (!added && std::tie(rank, section.Sequence) > std::tie(c.Rank, c.Sequence))
                c = TChoice{&e, rank, section.Sequence};
        }
    }
    if (chosen.empty()) return false;
    for (const auto& [eventId, choice] : chosen)
        events.push_back(choice.Event);
    std::sort(events.begin(), events.end(), [](const TEpgEvent* a, const TEpgEvent* b) {
        // Known starts first, by start; then by event id.
        return std::make_tuple(!a->StartValid, a->StartValid ? a->Start.SortKey : 0, a->EventId) <
               std::make_tuple(!b->StartValid, b->StartValid ? b->Start.SortKey : 0, b->EventId);
    });
    return true;
}

} // namespace qv
