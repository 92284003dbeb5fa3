// remocon.dat contents written out field by field, as a test states them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "layout/LayoutModel.h"

namespace qvtest {

// Appends v least significant byte first: 30 gives 1E 00 00 00.
inline void PutLE32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>(v >> (8 * k)));
}

// Copies the struct's raw bytes, so the result is the header exactly as held in memory.
inline std::string HeaderBytes(const qv::TLayoutHeader& h) {
    std::string out(sizeof h, '\0');
    std::memcpy(&out[0], &h, sizeof h); // both targets are little-endian
    return out;
}

// Caption record: kind 0, caption byte length, the bytes as given, size, command. "abc" gives 4 +
// 4 + 3 + 4 + 4 = 19 bytes.
inline std::string CaptionRecord(const std::string& ansi, int32_t size, int32_t command) {
    std::string out;
    PutLE32(out, 0);
    PutLE32(out, static_cast<uint32_t>(ansi.size()));
    out += ansi;
    PutLE32(out, static_cast<uint32_t>(size));
    PutLE32(out, static_cast<uint32_t>(command));
    return out;
}

// Picture record, the same shape with `kind` in the first field; a byte count of zero is still
// written.
inline std::string PictureRecord(const std::string& bytes, int32_t size, int32_t command,
                                 int32_t kind = 1) {
    std::string out;
    PutLE32(out, static_cast<uint32_t>(kind));
    PutLE32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
    PutLE32(out, static_cast<uint32_t>(size));
    PutLE32(out, static_cast<uint32_t>(command));
    return out;
}

// Fixed values, all nonzero, that tests check after reading back, such as PowerOffAction and
// ButtonHeight.
inline qv::TLayoutHeader SampleHeader(int32_t buttonCount) {
    qv::TLayoutHeader h{};
    h.Width = 480;
    h.Height = 854;
    h.Columns = 4;
    h.ButtonCount = buttonCount;
    h.ButtonHeight = 12.5f;
    h.HSpacing = 1.5f;
    h.VSpacing = 2.0f;
    h.FixedRows = 3;
    h.BackColor = 0x00203040;
    h.BackColor2 = 0x00102030;
    h.PowerOffAction = qv::ActionHibernate;
    h.TimerAction = qv::ActionSleep;
    return h;
}

} // namespace qvtest
