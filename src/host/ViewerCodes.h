// What the host says to TVTest: the command codes of the "Halvexa" message
// (carried out by our plug-in), TvtPlay's codes of "TvtPlayRemocon", and the
// shared block both sides open by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// wParam of the "Halvexa" message.
enum : int32_t {
    CMD_BUTTON_DOWN = 1,     // lParam: controller button 0 to 31
    CMD_CLOSE = 2,           // closes TVTest
    CMD_SET_DRIVER = 3,      // block: BonDriver path or file name
    CMD_GET_DRIVER_PATH = 4, // block after: the current BonDriver's full path
    CMD_SET_CHANNEL = 5,     // block: int32 tuning space at 0, int32 channel at 4
    CMD_SET_VOLUME = 6,      // lParam: the volume
};

// wParam of TvtPlay's "TvtPlayRemocon" message.
enum : int32_t {
    TVTPLAY_GET_DURATION = 0,
    TVTPLAY_SEEK = 1,
    TVTPLAY_GET_POSITION = 3,
};

constexpr const char* ViewerMessageName = "Halvexa";
constexpr const char* TvtPlayMessageName = "TvtPlayRemocon";
constexpr const char* SharedBlockName = "Halvexa SharedMemory";
constexpr size_t SharedBlockSize = 16384;
// TVTest writes the driver path with room for this many UTF-16 units, NUL included.
constexpr size_t DriverPathCapacity = 260;
// The BonDriver that plays files, named bare so TVTest looks it up itself.
constexpr const char* PipeDriverName = "BonDriver_pipe.dll";

} // namespace qv
