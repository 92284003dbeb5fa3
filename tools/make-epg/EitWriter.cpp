/*
 * Builds EIT sections from plans and packs them into transport stream packets. BuildEitSection
 * writes the section header and then each event through PutEvent, which appends a short event
 * descriptor and extended event descriptors. It then fills in section_length and appends the CRC.
 * TTsPacketWriter takes sections in order and splits them across packets with a pointer_field,
 * numbering packets with a continuity counter. Finish must be called last to emit the partial
 * packet. Any length that exceeds its field throws std::length_error.
 */
#include "EitWriter.h"

#include <algorithm>
#include <stdexcept>

#include "AribTextEncoder.h"
#include "epglib/Crc32Mpeg2.h"

namespace qv {

namespace {

// A 188-byte packet less its 4-byte header.
constexpr size_t PayloadSize = 184;

// Two decimal digits packed one per nibble, so value must be 0 to 99; for example 45 gives 0x45.
uint8_t Bcd(int value) {
    return uint8_t((value / 10) << 4 | value % 10);
}

void Put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

std::vector<uint8_t> ShortEventDescriptor(const TEitEventPlan& e) {
    const std::vector<uint8_t> name = EncodeAribText(e.Title), text = EncodeAribText(e.Text);
    // The descriptor length byte also counts the three language bytes and the two text-length
    // bytes, hence the extra 5.
    if (name.size() > 255 || text.size() > 255 || name.size() + text.size() + 5 > 255)
        throw std::length_error("title and text of event " + std::to_string(e.EventId) +
                                " are too long for one descriptor");
    std::vector<uint8_t> d = {
        0x4D, uint8_t(5 + name.size() + text.size()), 'j', 'p', 'n', uint8_t(name.size())};
    d.insert(d.end(), name.begin(), name.end());
    d.push_back(uint8_t(text.size()));
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

// Extended event descriptors: number, last number, "jpn", the items, no
// plain text. An item that does not fit goes on in the next descriptor as
// an item without description.
std::vector<uint8_t> ExtendedEventDescriptors(const TEitEventPlan& e) {
    // 249 bytes of items per descriptor body.
    constexpr size_t MaxItems = 255 - 6; // body: number, language, items length, text length
    std::vector<std::vector<uint8_t>> bodies(1);
    for (const auto& [description, text] : e.Items) {
        std::vector<uint8_t> d = EncodeAribText(description), t = EncodeAribText(text);
        if (d.size() > 200) throw std::length_error("an item description is too long");
        size_t at = 0;
        do {
            // An item needs its description, two length bytes and at least one byte of text. When
            // the current body cannot hold that, a new body starts.
            if (bodies.back().size() + d.size() + 3 > MaxItems) bodies.emplace_back();
            // As much text as fits behind the description and its two length bytes. An empty text
            // still writes one item, with n equal to 0.
            const size_t n =
                std::min(t.size() - at, MaxItems - bodies.back().size() - d.size() - 2);
            std::vector<uint8_t>& b = bodies.back();
            b.push_back(uint8_t(d.size()));
            b.insert(b.end(), d.begin(), d.end());
            b.push_back(uint8_t(n));
            b.insert(b.end(), t.begin() + long(at), t.begin() + long(at + n));
            at += n;
            d.clear(); // the rest continues this item
        } while (at < t.size());
    }
    // descriptor_number and last_descriptor_number are 4 bits each, so there can be at most 16
    // descriptors.
    if (bodies.size() > 16) throw std::length_error("the extended description is too long");
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bodies.size(); ++i) {
        out.insert(out.end(),
                   {0x4E, uint8_t(bodies[i].size() + 6), uint8_t(i << 4 | (bodies.size() - 1)), 'j',
                    'p', 'n', uint8_t(bodies[i].size())});
        out.insert(out.end(), bodies[i].begin(), bodies[i].end());
        out.push_back(0); // no plain text
    }
    return out;
}

void PutEvent(std::vector<uint8_t>& out, const TEitEventPlan& e) {
    Put16(out, e.EventId);
    if (e.StartKnown) {
        Put16(out, ModifiedJulianDate(e.Year, e.Month, e.Day));
        out.insert(out.end(), {Bcd(e.Hour), Bcd(e.Minute), Bcd(e.Second)});
    } else {
        // An unknown start time is all five bytes 0xFF.
        out.insert(out.end(), 5, 0xFF);
    }
    if (e.DurationKnown) {
        const uint32_t s = e.DurationSec;
        // Hours wrap at 100; for example 5400 s gives 01 30 00.
        out.insert(out.end(), {Bcd(int(s / 3600 % 100)), Bcd(int(s / 60 % 60)), Bcd(int(s % 60))});
    } else {
        out.insert(out.end(), 3, 0xFF);
    }
    std::vector<uint8_t> descriptors =
        e.HasTitle ? ShortEventDescriptor(e) : std::vector<uint8_t>();
    if (!e.Items.empty()) {
        const std::vector<uint8_t> extended = ExtendedEventDescriptors(e);
        descriptors.insert(descriptors.end(), extended.begin(), extended.end());
    }
    // The descriptors loop length is a 12-bit field.
    if (descriptors.size() > 0xFFF) throw std::length_error("the descriptors are too long");
    // running status 4 (running), free-CA mode, descriptors loop length
    Put16(out, 0x8000u | (e.FreeCA ? 0x1000u : 0) | unsigned(descriptors.size()));
    out.insert(out.end(), descriptors.begin(), descriptors.end());
}

} // namespace

// March is shifted to month 0 so that the leap day falls at the end of the year. Tracing
// 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080, which gives 0 days and MJD 40587.
uint16_t ModifiedJulianDate(int year, int month, int day) {
    // Days from civil (proleptic Gregorian), then from 1970-01-01 to the MJD epoch.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = unsigned(year - era * 400);
    const unsigned doy = unsigned((153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return uint16_t(era * 146097 + int(doe) - 719468 + 40587);
}

std::vector<uint8_t> BuildEitSection(const TEitSectionPlan& plan) {
    // The two zero bytes hold the place of section_length until the events are written.
    std::vector<uint8_t> s = {plan.TableId, 0, 0};
    Put16(s, plan.ServiceId);
    // 0xC1 sets the two reserved bits and current_next_indicator, and the version sits in bits 1
    // to 5.
    s.push_back(uint8_t(0xC1 | (plan.Version & 0x1F) << 1)); // current
    s.push_back(plan.SectionNumber);
    s.push_back(plan.LastSectionNumber);
    Put16(s, plan.TransportStreamId);
    Put16(s, plan.OriginalNetworkId);
    s.push_back(plan.LastSectionNumber); // segment_last_section_number
    s.push_back(plan.TableId);           // last_table_id
    for (const TEitEventPlan& e : plan.Events)
        PutEvent(s, e);
    // section_length counts the bytes after the length field, including the 4-byte CRC that is not
    // appended yet. A section without events is 14 bytes, so its length is 15.
    const size_t length = s.size() - 3 + 4;
    if (length > 4093) throw std::length_error("the events do not fit into one EIT section");
    s[1] = uint8_t(0xF0 | length >> 8); // syntax indicator, reserved bits
    s[2] = uint8_t(length);
    AppendCrc(s);
    return s;
}

void AppendCrc(std::vector<uint8_t>& section) {
    // The CRC covers the whole section from table_id on.
    const uint32_t crc = Crc32Mpeg2(section.data(), section.size());
    section.insert(section.end(),
                   {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

void TTsPacketWriter::AddSection(const std::vector<uint8_t>& section) {
    size_t at = 0;
    while (at < section.size()) {
        // The pointer_field is added only for the first section that begins in a packet. A later
        // section in the same packet just follows the previous one.
        if (at == 0 && !FUnitStart) {
            // The section starts in this packet: a pointer_field in front tells
            // where, and at least one byte of it must fit behind.
            if (FPayload.size() + 2 > PayloadSize) Flush();
            // The pointer value is the number of bytes of the previous section's tail already in
            // the payload; for example 10 bytes give pointer 10.
            FPayload.insert(FPayload.begin(), uint8_t(FPayload.size()));
            FUnitStart = true;
        }
        const size_t n = std::min(PayloadSize - FPayload.size(), section.size() - at);
        FPayload.insert(FPayload.end(), section.begin() + long(at), section.begin() + long(at + n));
        at += n;
        // A full payload is sent at once, so the next loop iteration starts a new packet.
        if (FPayload.size() == PayloadSize) Flush();
    }
}

void TTsPacketWriter::Flush() {
    if (FPayload.empty()) return;
    // 0x47 is the sync byte, 0x40 marks payload_unit_start, 0x10 means payload only, and the low 4
    // bits carry the counter.
    FOut.insert(FOut.end(), {0x47, uint8_t((FUnitStart ? 0x40 : 0) | (FPid >> 8 & 0x1F)),
                             uint8_t(FPid), uint8_t(0x10 | FCounter)});
    FCounter = (FCounter + 1) & 0x0F;
    // The rest of the packet is stuffed with 0xFF.
    FPayload.resize(PayloadSize, 0xFF);
    FOut.insert(FOut.end(), FPayload.begin(), FPayload.end());
    FPayload.clear();
    FUnitStart = false;
}

std::vector<uint8_t> TTsPacketWriter::Finish() {
    Flush();
    return std::move(FOut);
}

} // namespace qv
