// EIT sections and the transport-stream packets that carry them, for tests,
// the benchmark and the demo.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TEitEventPlan {
    uint16_t EventId = 0;
    bool StartKnown = true;
    int Year = 2026, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0; // Japan time
    bool DurationKnown = true;
    uint32_t DurationSec = 0;
    bool FreeCA = false;
    bool HasTitle = true; // without it the event carries no short event descriptor
    std::u16string Title, Text;
    // The extended description: (description, text) items, written into as
    // many extended event descriptors as they need, a long text split
    // between descriptors (perhaps within a character).
    std::vector<std::pair<std::u16string, std::u16string>> Items;
};

struct TEitSectionPlan {
    uint8_t TableId = 0x4E; // 0x4E/0x4F present/following, 0x50-0x6F schedule
    uint16_t OriginalNetworkId = 0, TransportStreamId = 0, ServiceId = 0;
    uint8_t Version = 0;
    uint8_t SectionNumber = 0, LastSectionNumber = 0;
    std::vector<TEitEventPlan> Events;
};

// One whole section with its CRC. Throws std::length_error when the events
// do not fit into 4096 bytes.
std::vector<uint8_t> BuildEitSection(const TEitSectionPlan& plan);

// Appends the CRC of the section's bytes, which must be all but the CRC.
void AppendCrc(std::vector<uint8_t>& section);

// Days since the MJD epoch of a civil date.
uint16_t ModifiedJulianDate(int year, int month, int day);

// Sections packed into the 188-byte packets of one PID, back to back as a
// multiplexer packs them: a section may start in the middle of a packet
// (pointer_field) and run over many packets; the continuity counter counts.
class TTsPacketWriter {
  public:
    explicit TTsPacketWriter(uint16_t pid) : FPid(pid) {}
    void AddSection(const std::vector<uint8_t>& section);
    // The packets so far, the last one filled up with stuffing.
    std::vector<uint8_t> Finish();

  private:
    void Flush();

    uint16_t FPid;
    uint8_t FCounter = 0;
    std::vector<uint8_t> FPayload; // of the packet being filled
    bool FUnitStart = false;
    std::vector<uint8_t> FOut;
};

} // namespace qv
