/*
 * Parses EIT sections. ReadEitHeader checks the table id, the section syntax flag and the minimum
 * size, then reads the header fields. ReadEitEvents walks the event loop between the 14-byte
 * header and the 4-byte CRC. For each event it records the id, the start and duration (both BCD,
 * checked digit by digit) and the free-CA flag, plus pointers into the section for the short and
 * extended event descriptors. No text is decoded here: DecodeEpgTime and AppendExtendedEventText
 * do that later from those pointers, so the section bytes must outlive the events.
 */
#include "epglib/EitSection.h"

#include <algorithm>

#include "epglib/AribText.h"

namespace qv {

namespace {

// The event header is the event id (2), the start (5), the duration (3), then a 16-bit field
// carrying the running status, the free-CA bit and the 12-bit descriptor loop length.
constexpr size_t HeaderSize = 14, CrcSize = 4, EventHeaderSize = 12;
constexpr uint8_t ShortEventTag = 0x4D, ExtendedEventTag = 0x4E;

uint16_t Be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// A BCD byte as 0-99, or -1 when a digit is no decimal digit.
int Bcd(uint8_t b) {
    // For example, 0x59 gives 59 and 0x5A gives -1.
    return (b >> 4) > 9 || (b & 0x0F) > 9 ? -1 : (b >> 4) * 10 + (b & 0x0F);
}

// A start or duration whose bytes are all 0xFF is undefined, so it is left unknown rather than
// rejected as bad BCD.
bool AllOnes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0xFF) return false;
    return true;
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    // Shifts the epoch to 0000-03-01 so that a leap day falls at the end of a year, then splits
    // the days into 400-year eras of 146097 days. Traced for z = 0: era 4, doe 135080, yoe 369,
    // doy 306, mp 10, which gives 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe + era * 400 + (m <= 2));
}

// Seconds since the MJD epoch of an MJD and BCD time; false when a digit
// or the time is out of range.
bool StartKey(const uint8_t* field, int64_t& key) {
    // Bytes 0-1 are the MJD and bytes 2-4 are the BCD hour, minute and second.
    const int hour = Bcd(field[2]), minute = Bcd(field[3]), second = Bcd(field[4]);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // For example, MJD 60000 at 12:34:56 gives 60000 * 86400 + 45296 = 5184045296.
    key = int64_t(Be16(field)) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// d starts past the tag and length. Each length is checked before it is used, so a short
// descriptor leaves the event without short info. Both lengths come from single bytes, so they fit
// uint8_t.
void ReadShortEvent(const uint8_t* d, size_t size, TEpgEvent& event) {
    // ISO 639 language (3), name length, name, text length, text.
    if (size < 4) return;
    const size_t nameLength = d[3];
    // The text-length byte after the name must also lie inside the descriptor.
    if (4 + nameLength + 1 > size) return;
    const size_t textLength = d[4 + nameLength];
    if (5 + nameLength + textLength > size) return;
    event.HasShortInfo = true;
    event.Name = d + 4;
    event.NameLength = uint8_t(nameLength);
    event.Text = d + 5 + nameLength;
    event.TextLength = uint8_t(textLength);
}

// The first short event descriptor wins. Extended points at the tag of the first extended event
// descriptor, and ExtendedLength covers everything from there to the end of the loop, which
// AppendExtendedEventText scans again. A descriptor whose length overruns the loop ends the scan,
// and whatever was found before it is kept.
void ReadDescriptors(const uint8_t* p, size_t size, TEpgEvent& event) {
    while (size >= 2) {
        const uint8_t tag = p[0];
        const size_t length = p[1];
        if (2 + length > size) return;
        if (tag == ShortEventTag && !event.HasShortInfo) ReadShortEvent(p + 2, length, event);
        if (tag == ExtendedEventTag && !event.Extended) {
            event.Extended = p;
            event.ExtendedLength = uint16_t(size);
        }
        p += 2 + length;
        size -= 2 + length;
    }
}

// Number is the descriptor_number from the high nibble of the first body byte.
struct TExtendedDescriptor {
    int Number;
    const uint8_t* Body; // past the tag and length
    size_t Size;
};

std::vector<TExtendedDescriptor> ExtendedDescriptors(const uint8_t* p, size_t size) {
    std::vector<TExtendedDescriptor> found;
    while (size >= 2) {
        const size_t length = p[1];
        if (2 + length > size) break;
        // Five bytes is the minimum body: the number byte, three language bytes and the
        // items-length byte.
        if (p[0] == ExtendedEventTag && length >= 5) found.push_back({p[2] >> 4, p + 2, length});
        p += 2 + length;
        size -= 2 + length;
    }
    // stable_sort keeps loop order among descriptors that share a number.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.Number < b.Number; });
    return found;
}

// The bytes stay undecoded so that an item continued in the next descriptor is joined before
// decoding.
struct TExtendedItem {
    std::vector<uint8_t> Description, Text;
};

// One descriptor: number, ISO 639 language (3), items length, items, text
// length, text. An item or text that runs past the descriptor is cut there.
void ReadExtendedDescriptor(const TExtendedDescriptor& d, std::vector<TExtendedItem>& items,
                            std::vector<uint8_t>& text) {
    const uint8_t* p = d.Body + 5;
    const uint8_t* const end = d.Body + d.Size;
    // The items length is clipped to the descriptor's end.
    const uint8_t* const itemsEnd = p + std::min<size_t>(d.Body[4], size_t(end - p));
    // Reads one length byte, then up to that many bytes, cut at limit; at or past limit it reads
    // nothing.
    auto take = [](const uint8_t*& at, const uint8_t* limit, std::vector<uint8_t>* into) {
        if (at >= limit) return;
        const size_t length = *at++;
        const size_t n = std::min(length, size_t(limit - at));
        if (into) into->insert(into->end(), at, at + n);
        at += n;
    };
    while (p < itemsEnd) {
        // A zero description-length byte after an earlier item appends this description and text
        // to that item. For example, when descriptor 0 ends its item text mid-character and
        // descriptor 1 starts with 0x00, the two text pieces become one byte run.
        const bool continues = *p == 0 && !items.empty();
        if (!continues) items.emplace_back();
        take(p, itemsEnd, &items.back().Description);
        take(p, itemsEnd, &items.back().Text);
    }
    p = itemsEnd;
    take(p, end, &text);
}

} // namespace

// All descriptors are gathered before any decoding, so items that span descriptors are joined
// first. start records the size of out on entry, so the first line appended gets no leading CR LF,
// even when out already held text. Empty descriptions and texts still take a line.
void AppendExtendedEventText(const uint8_t* descriptors, size_t size, std::u16string& out) {
    std::vector<TExtendedItem> items;
    std::vector<uint8_t> text;
    for (const TExtendedDescriptor& d : ExtendedDescriptors(descriptors, size))
        ReadExtendedDescriptor(d, items, text);
    const size_t start = out.size();
    auto line = [&](const std::vector<uint8_t>& bytes) {
        if (out.size() != start) out += u"\r\n";
        AppendAribText(bytes.data(), bytes.size(), out);
    };
    for (const TExtendedItem& item : items) {
        line(item.Description);
        line(item.Text);
    }
    if (!text.empty()) line(text);
}

bool DecodeEpgTime(const uint8_t* field, TEpgTime& time) {
    if (!StartKey(field, time.SortKey)) return false;
    const uint16_t mjd = Be16(field);
    int y;
    unsigned m, d;
    // For example, MJD 40587 gives days 0, which is 1970-01-01.
    CivilFromDays(int64_t(mjd) - 40587, y, m, d); // MJD 40587 is 1970-01-01
    time.Year = uint16_t(y);
    time.Month = uint16_t(m);
    time.Day = uint16_t(d);
    // Check: MJD 40587 gives 40590 % 7 = 4, Thursday.
    time.DayOfWeek = uint16_t((mjd + 3) % 7); // MJD 0 was a Wednesday
    // StartKey has already bounded the hour, minute and second, so the remainder splits back into
    // them exactly.
    const int64_t second = time.SortKey % 86400;
    time.Hour = uint16_t(second / 3600);
    time.Minute = uint16_t(second / 60 % 60);
    time.Second = uint16_t(second % 60);
    return true;
}

// Bit 0x80 of byte 1 is the section syntax indicator. The version sits in bits 5 to 1 of byte 5,
// and current_next_indicator is bit 0.
bool ReadEitHeader(const uint8_t* s, size_t size, TEitHeader& header) {
    if (size < HeaderSize + CrcSize || !IsEitTable(s[0]) || !(s[1] & 0x80)) return false;
    header.TableId = s[0];
    header.ServiceId = Be16(s + 3);
    header.Version = (s[5] >> 1) & 0x1F;
    header.Current = s[5] & 1;
    header.SectionNumber = s[6];
    header.TransportStreamId = Be16(s + 8);
    header.OriginalNetworkId = Be16(s + 10);
    return true;
}

std::vector<TEpgEvent> ReadEitEvents(const uint8_t* s, size_t size) {
    std::vector<TEpgEvent> events;
    if (size < HeaderSize + CrcSize) return events;
    events.reserve((size - HeaderSize - CrcSize) / 64); // a guess that spares most regrowth
    const uint8_t* p = s + HeaderSize;
    const uint8_t* const end = s + size - CrcSize;
    while (size_t(end - p) >= EventHeaderSize) {
        TEpgEvent e;
        e.EventId = Be16(p);
        // With an undefined start, StartValid stays false and StartField stays null.
        if (!AllOnes(p + 2, 5)) {
            e.StartValid = StartKey(p + 2, e.StartKey);
            e.StartField = p + 2;
        }
        if (!AllOnes(p + 7, 3)) {
            const int h = Bcd(p[7]), m = Bcd(p[8]), sec = Bcd(p[9]);
            // The hours have no upper bound beyond BCD's 99, since a duration can exceed a day.
            e.DurationValid = h >= 0 && m >= 0 && m < 60 && sec >= 0 && sec < 60;
            if (e.DurationValid) e.DurationSec = uint32_t(h * 3600 + m * 60 + sec);
        }
        e.FreeCA = (p[10] >> 4) & 1;
        const size_t loop = size_t(p[10] & 0x0F) << 8 | p[11];
        p += EventHeaderSize;
        // An event whose loop overruns the space before the CRC is dropped and ends the list.
        if (loop > size_t(end - p)) break;
        ReadDescriptors(p, loop, e);
        p += loop;
        events.push_back(std::move(e));
    }
    return events;
}

} // namespace qv
