// Event information table sections (table ids 0x4E-0x6F): present/following
// and schedule, of the actual and of other transport streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TEpgTime {
    uint16_t Year, Month, DayOfWeek, Day, Hour, Minute, Second; // Japan time; DayOfWeek 0 = Sunday
    int64_t SortKey;                                            // seconds since the MJD epoch
};

struct TEpgEvent {
    uint16_t EventId = 0;
    bool StartValid = false;
    int64_t StartKey = 0;                // seconds since the MJD epoch, when valid
    const uint8_t* StartField = nullptr; // MJD and BCD time in the section, for DecodeEpgTime
    bool DurationValid = false;
    uint32_t DurationSec = 0;
    uint8_t FreeCA = 0;
    bool HasShortInfo = false;
    // The short event descriptor's title and text, still in the 8-unit
    // code: they point into the section they were read from, and are
    // decoded only when asked for.
    const uint8_t* Name = nullptr;
    const uint8_t* Text = nullptr;
    uint8_t NameLength = 0, TextLength = 0;
    // The whole descriptor loop, for the extended event descriptors that are
    // read only when asked for; null when it holds none.
    const uint8_t* Extended = nullptr;
    uint16_t ExtendedLength = 0;
};

struct TEitHeader {
    uint8_t TableId;
    uint16_t ServiceId, TransportStreamId, OriginalNetworkId;
    uint8_t Version;
    bool Current;
    uint8_t SectionNumber;
};

constexpr bool IsEitTable(uint8_t tableId) {
    return tableId >= 0x4E && tableId <= 0x6F;
}
constexpr bool IsPresentFollowing(uint8_t tableId) {
    return tableId == 0x4E || tableId == 0x4F;
}
constexpr bool IsActualStream(uint8_t tableId) {
    return tableId == 0x4E || (tableId >= 0x50 && tableId <= 0x5F);
}

// The header of a whole section whose CRC has been checked; false when it
// is no EIT section or too short to be one.
bool ReadEitHeader(const uint8_t* section, size_t size, TEitHeader& header);
// Its events, in section order, pointing into `section`. An event whose
// loop runs past the section ends the list; undecodable times are marked
// unknown.
std::vector<TEpgEvent> ReadEitEvents(const uint8_t* section, size_t size);

// The extended description of an event from its descriptor loop
// (TEpgEvent::Extended): the extended event descriptors in the order of
// their numbers, each item as its description and its text on two lines,
// an item whose description is empty continuing the one before (its bytes
// joined before decoding, since a character may be split between two
// descriptors), the items on lines of their own, then the descriptors' plain
// text. Lines end in CR LF. Appended to `out`.
void AppendExtendedEventText(const uint8_t* descriptors, size_t size, std::u16string& out);

// Modified Julian Date plus BCD hhmmss (5 bytes); false when it is no valid
// time. The event list converts the starts only when it hands them out.
bool DecodeEpgTime(const uint8_t* field, TEpgTime& time);

} // namespace qv
