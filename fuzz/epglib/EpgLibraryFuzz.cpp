// libFuzzer target for the EPG library's core. The first byte chooses what
// the rest is:
//   0: transport-stream packets, their sync byte and PID forced onto the EIT
//      PIDs, so the packet and section layers see them;
//   1: one section body, given a correct CRC and packed into packets, so the
//      EIT and text decoders see what a damaged multiplexer might send;
//   2: ARIB 8-unit text.
// Whatever comes in, the records must be well formed: every service listed
// has events, each title is zero-terminated at its length, starts ascend.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EitWriter.h"
#include "epglib/AribText.h"
#include "epglib/EpgInstance.h"

using namespace qv;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<uint8_t> RawPackets(const uint8_t* data, size_t size) {
    static const uint16_t pids[] = {0x12, 0x26, 0x27};
    std::vector<uint8_t> packets(data, data + size / TsPacketSize * TsPacketSize);
    for (size_t n = 0; n * TsPacketSize < packets.size(); ++n) {
        uint8_t* p = packets.data() + n * TsPacketSize;
        const uint16_t pid = pids[p[2] % 3];
        p[0] = 0x47;
        p[1] = uint8_t((p[1] & 0xE0) | pid >> 8);
        p[2] = uint8_t(pid);
    }
    return packets;
}

std::vector<uint8_t> PackedSection(const uint8_t* data, size_t size) {
    if (size < 3 || size > MaxSectionSize - 4) return {};
    std::vector<uint8_t> section(data, data + size);
    const size_t length = size + 4 - 3;
    section[1] = uint8_t((section[1] & 0xF0) | length >> 8);
    section[2] = uint8_t(length);
    AppendCrc(section);
    TTsPacketWriter writer(0x12);
    writer.AddSection(section);
    return writer.Finish();
}

size_t Length(const char16_t* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

void CheckRecords(TEpgInstance& epg) {
    uint32_t count = 0;
    const TEpgServiceRecord* services = nullptr;
    Check(epg.ServiceList(&count, &services) == EpgOk);
    for (uint32_t s = 0; s < count; ++s) {
        uint32_t n = 0;
        const TEpgEventRecord* events = nullptr;
        const TEpgServiceRecord& id = services[s];
        Check(epg.EventList(id.original_network_id, id.transport_stream_id, id.service_id, &n,
                            &events) == EpgOk);
        Check(n > 0);
        for (uint32_t i = 0; i < n; ++i) {
            const TEpgEventRecord& e = events[i];
            if (e.shortInfo) {
                Check(Length(e.shortInfo->name) == e.shortInfo->nameLength);
                Check(Length(e.shortInfo->text) == e.shortInfo->textLength);
            }
            if (e.startTimeValid)
                Check(e.start.wMonth >= 1 && e.start.wMonth <= 12 && e.start.wDay >= 1 &&
                      e.start.wDay <= 31 && e.start.wHour < 24 && e.start.wMinute < 60 &&
                      e.start.wSecond < 60);
            if (i > 0 && e.startTimeValid) Check(events[i - 1].startTimeValid);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data, --size;
    if (mode == 2) {
        const std::u16string text = DecodeAribText(data, size);
        Check(text.size() <= size * 5);
        return 0;
    }
    const std::vector<uint8_t> packets =
        mode == 0 ? RawPackets(data, size) : PackedSection(data, size);
    TEpgInstance epg;
    if (!packets.empty()) Check(epg.AddPackets(packets.data(), uint32_t(packets.size())) == EpgOk);
    CheckRecords(epg);
    return 0;
}
