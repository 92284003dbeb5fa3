// What Quorvane and Halvexa agree on: the registered window messages, the
// shared block both open by name, where the arguments sit in it, and the
// command codes. Both sides (and the test tools that play either side)
// include this header; it needs nothing but the language, so the portable
// host, the plug-in and the tools read one set of values.
#pragma once

#include <cstddef>
#include <cstdint>

#define HALVEXA_WIDEN_(text) L##text
#define HALVEXA_WIDEN(text) HALVEXA_WIDEN_(text)

#define HALVEXA_MESSAGE_NAME "Halvexa"
#define HALVEXA_TVTPLAY_MESSAGE_NAME "TvtPlayRemocon"
#define HALVEXA_SHARED_BLOCK_NAME "Halvexa SharedMemory"

namespace halvexa {

// The registered window message that carries a command (wParam) and a small
// argument (lParam) to TVTest's main window, where the plug-in answers it.
constexpr char MessageName[] = HALVEXA_MESSAGE_NAME;
constexpr wchar_t MessageNameW[] = HALVEXA_WIDEN(HALVEXA_MESSAGE_NAME);
// TvtPlay's own registered message, sent to the same window.
constexpr char TvtPlayMessageName[] = HALVEXA_TVTPLAY_MESSAGE_NAME;
constexpr wchar_t TvtPlayMessageNameW[] = HALVEXA_WIDEN(HALVEXA_TVTPLAY_MESSAGE_NAME);

// The named shared block for longer arguments and answers; whichever side
// comes first creates it.
constexpr char SharedBlockName[] = HALVEXA_SHARED_BLOCK_NAME;
constexpr wchar_t SharedBlockNameW[] = HALVEXA_WIDEN(HALVEXA_SHARED_BLOCK_NAME);
constexpr size_t SharedBlockSize = 16384;

// A string in the block is UTF-16LE from offset 0, NUL-terminated.
constexpr size_t StringOffset = 0;
// The current driver's path is written with room for this many UTF-16
// units, NUL included.
constexpr size_t DriverPathCapacity = 260;
// CMD_SET_CHANNEL's arguments: two little-endian int32 values.
constexpr size_t TuningSpaceOffset = 0;
constexpr size_t ChannelOffset = 4;

// wParam of the "Halvexa" message.
enum Command : int32_t {
    CMD_BUTTON_DOWN = 1,     // lParam: controller button 0 to 31
    CMD_CLOSE = 2,           // closes TVTest
    CMD_SET_DRIVER = 3,      // block: BonDriver path or file name
    CMD_GET_DRIVER_PATH = 4, // block after: the current BonDriver's full path
    CMD_SET_CHANNEL = 5,     // block: tuning space and channel at their offsets
    CMD_SET_VOLUME = 6,      // lParam: the volume
    CMD_GET_STATE = 7,       // block after: a ViewerStateRecord at StateOffset; answers 1
};

// CMD_GET_STATE's answer: what TVTest is doing, as the plug-in asked it.
// Fixed-width members only, so both bitnesses of host and plug-in agree; a
// plug-in that predates the command answers 0 and writes nothing.
constexpr size_t StateOffset = 0;
constexpr size_t StateNameCapacity = 64; // UTF-16 units, NUL included

struct ViewerStateRecord {
    uint32_t Size;                           // sizeof(ViewerStateRecord) as the plug-in knows it
    int32_t Volume;                          // 0 to 100 (the volume before muting while muted)
    int32_t Muted;                           // 1 muted, 0 not
    int32_t FullScreen;                      // 1 full screen, 0 not
    int32_t Space;                           // tuning space; -1 when TVTest gave no channel
    int32_t Channel;                         // channel index in the space; -1 likewise
    int32_t ServiceId;                       // the service watched; 0 when unknown
    int32_t NetworkId;                       // original network id
    int32_t TransportStreamId;               //
    int32_t TvtPlay;                         // 1 when TvtPlay answered with a duration
    int32_t Duration;                        // TvtPlay's duration, ms (0 without TvtPlay)
    int32_t Position;                        // TvtPlay's position, ms
    char16_t ChannelName[StateNameCapacity]; // TVTest's channel name, NUL-terminated
    char16_t
        DriverPath[DriverPathCapacity]; // as CMD_GET_DRIVER_PATH writes it, so one trip tells all
};

// wParam of TvtPlay's "TvtPlayRemocon" message.
enum TvtPlayCommand : int32_t {
    TVTPLAY_GET_DURATION = 0,
    TVTPLAY_SEEK = 1,
    TVTPLAY_GET_POSITION = 3,
};

static_assert(ChannelOffset >= TuningSpaceOffset + sizeof(int32_t),
              "the two ints must not overlap");
static_assert(ChannelOffset + sizeof(int32_t) <= SharedBlockSize, "the ints must fit the block");
static_assert(DriverPathCapacity * sizeof(char16_t) <= SharedBlockSize,
              "the path must fit the block");
// One layout for x86 and x64: no pointer, no padding.
static_assert(sizeof(ViewerStateRecord) == 696, "ViewerStateRecord");
static_assert(offsetof(ViewerStateRecord, Volume) == 4, "ViewerStateRecord::Volume");
static_assert(offsetof(ViewerStateRecord, Space) == 16, "ViewerStateRecord::Space");
static_assert(offsetof(ViewerStateRecord, ServiceId) == 24, "ViewerStateRecord::ServiceId");
static_assert(offsetof(ViewerStateRecord, TvtPlay) == 36, "ViewerStateRecord::TvtPlay");
static_assert(offsetof(ViewerStateRecord, Position) == 44, "ViewerStateRecord::Position");
static_assert(offsetof(ViewerStateRecord, ChannelName) == 48, "ViewerStateRecord::ChannelName");
static_assert(offsetof(ViewerStateRecord, DriverPath) == 176, "ViewerStateRecord::DriverPath");
static_assert(StateOffset + sizeof(ViewerStateRecord) <= SharedBlockSize,
              "the state must fit the block");

} // namespace halvexa
