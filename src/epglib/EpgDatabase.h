// The events of every service, kept per EIT section: a section that comes
// again with another version replaces the one before (the last one received
// is the broadcaster's newest word), so events it no longer carries go too.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "epglib/EitSection.h"

namespace qv {

struct TEpgServiceId {
    uint16_t OriginalNetworkId, TransportStreamId, ServiceId;
    uint64_t Key() const {
        return uint64_t(OriginalNetworkId) << 32 | uint64_t(TransportStreamId) << 16 | ServiceId;
    }
};

class TEpgDatabase {
  public:
    // A whole section, as assembled. A section that would change nothing
    // (a version already held) is dropped unread; any other is checked
    // against its CRC before it is trusted.
    void AddSection(const uint8_t* section, size_t size);

    // The services that have at least one event, ordered by their ids.
    std::vector<TEpgServiceId> Services() const;
    // A service's events, each once, in start order (unknown starts last);
    // false when the service has no events. An event that several tables
    // carry is taken from present/following before schedule, from the actual
    // stream before other streams, and then from the section received last.
    bool Events(const TEpgServiceId& service, std::vector<const TEpgEvent*>& events) const;

  private:
    struct TSection {
        uint8_t Version = 0;
        uint64_t Sequence = 0; // order of reception
        std::vector<uint8_t> Bytes;
        std::vector<TEpgEvent> Events; // pointing into Bytes
    };
    struct TService {
        TEpgServiceId Id;
        std::map<uint16_t, TSection> Sections; // by table id and section number
        bool HasEvents() const;
    };

    std::map<uint64_t, TService> FServices;
    uint64_t FSequence = 0;
};

} // namespace qv
