#include "epglib/TsSectionReader.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint8_t SyncByte = 0x47, Stuffing = 0xFF;
constexpr size_t SectionHeaderSize = 3;

int PidSlot(unsigned pid) {
    switch (pid) {
    case 0x12:
        return 0;
    case 0x26:
        return 1;
    case 0x27:
        return 2;
    default:
        return -1;
    }
}

} // namespace

size_t TSectionAssembler::Take(const uint8_t* data, size_t size) {
    size_t taken = 0;
    if (FTotal == 0) { // the header first, for the length
        taken = std::min(size, SectionHeaderSize - FFill);
        std::memcpy(FBuffer.data() + FFill, data, taken);
        FFill += taken;
        if (FFill < SectionHeaderSize) return taken;
        FTotal = SectionHeaderSize + (size_t(FBuffer[1] & 0x0F) << 8 | FBuffer[2]);
        if (FTotal > MaxSectionSize) return SIZE_MAX;
    }
    const size_t more = std::min(size - taken, FTotal - FFill);
    std::memcpy(FBuffer.data() + FFill, data + taken, more);
    FFill += more;
    return taken + more;
}

void TSectionAssembler::Emit(const TSink& sink) {
    sink(FBuffer.data(), FTotal);
    Reset();
}

void TSectionAssembler::Push(const uint8_t* payload, size_t size, bool unitStart,
                             const TSink& sink) {
    size_t at = 0;
    if (unitStart) {
        if (size == 0) return Reset();
        const size_t pointer = payload[0];
        at = 1 + pointer;
        if (at > size) return Reset();
        if (FFill != 0) { // the tail of the section in progress
            const size_t taken = Take(payload + 1, pointer);
            if (taken == pointer && Complete())
                Emit(sink);
            else
                Reset();
        }
    } else if (FFill != 0) {
        const size_t taken = Take(payload, size);
        if (taken == SIZE_MAX) return Reset();
        if (Complete()) Emit(sink); // the rest of the packet is stuffing
        return;
    } else {
        return; // no section begins here
    }
    // New sections from the pointer on, until stuffing or the packet's end.
    while (at < size && payload[at] != Stuffing) {
        const size_t taken = Take(payload + at, size - at);
        if (taken == SIZE_MAX) return Reset();
        at += taken;
        if (!Complete()) return; // continues in the next packet
        Emit(sink);
    }
}

void TTsSectionReader::AddPacket(const uint8_t* p) {
    if (p[0] != SyncByte || (p[1] & 0x80)) return;
    const int slot = PidSlot(unsigned(p[1] & 0x1F) << 8 | p[2]);
    if (slot < 0) return;
    const unsigned control = (p[3] >> 4) & 3;
    if (!(control & 1)) return; // no payload: the counter does not advance
    TPidState& pid = FPids[size_t(slot)];
    const int counter = p[3] & 0x0F;
    // A packet may be sent twice; the same counter with other bytes is a
    // new packet after a gap (say, the first packet of the next file).
    if (counter == pid.LastCounter && std::memcmp(p, pid.LastPacket.data(), TsPacketSize) == 0)
        return;
    if (pid.LastCounter >= 0 && counter != ((pid.LastCounter + 1) & 0x0F)) pid.Assembler.Reset();
    pid.LastCounter = counter;
    std::memcpy(pid.LastPacket.data(), p, TsPacketSize);

    size_t start = 4;
    if (control == 3) {
        start = 5 + size_t(p[4]);
        if (start > TsPacketSize) return pid.Assembler.Reset();
    }
    pid.Assembler.Push(p + start, TsPacketSize - start, p[1] & 0x40, FSink);
}

} // namespace qv
