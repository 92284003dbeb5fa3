// Transport-stream packets to whole sections of the EIT PIDs. Their CRC is
// checked by the consumer, which can tell a repeat (to be dropped whatever
// its state) by its header alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qv {

constexpr size_t TsPacketSize = 188;
constexpr size_t MaxSectionSize = 4096;

// One PID's sections, assembled across packets from pointer_field on.
class TSectionAssembler {
  public:
    using TSink = std::function<void(const uint8_t*, size_t)>;

    // One packet's payload. A section that is cut off (a new section begins
    // before it is complete, or its length is impossible) is dropped.
    void Push(const uint8_t* payload, size_t size, bool unitStart, const TSink& sink);
    // Forgets the section being assembled (after a lost packet).
    void Reset() { FFill = FTotal = 0; }

  private:
    // Takes bytes of the section being assembled; returns how many, or
    // SIZE_MAX when its header shows it cannot be a section.
    size_t Take(const uint8_t* data, size_t size);
    bool Complete() const { return FTotal != 0 && FFill == FTotal; }
    void Emit(const TSink& sink);

    std::array<uint8_t, MaxSectionSize> FBuffer;
    size_t FFill = 0;
    size_t FTotal = 0; // 0 until the header's length has arrived
};

// Packets of PIDs 0x12, 0x26 and 0x27; packets without the sync byte, with
// the transport error flag or of other PIDs are skipped, and a lost packet
// (a gap in the continuity counter) drops the section it belonged to. Hands
// on every section that arrived whole.
class TTsSectionReader {
  public:
    explicit TTsSectionReader(TSectionAssembler::TSink sink) : FSink(std::move(sink)) {}
    void AddPacket(const uint8_t* packet);

  private:
    struct TPidState {
        TSectionAssembler Assembler;
        int LastCounter = -1;
        std::array<uint8_t, TsPacketSize> LastPacket; // to recognise a repeated packet
    };
    std::array<TPidState, 3> FPids;
    TSectionAssembler::TSink FSink;
};

} // namespace qv
