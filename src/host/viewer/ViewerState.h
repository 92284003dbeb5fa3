// What TVTest is doing, as the plug-in's state command reported it, in the
// host's own terms (UTF-8 text, plain types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct TViewerState {
    int32_t Volume = 0; // 0 to 100
    bool Muted = false;
    bool FullScreen = false;
    bool ChannelKnown = false; // TVTest told the channel: Space and Channel are valid
    int32_t Space = -1;
    int32_t Channel = -1;
    int32_t ServiceId = 0;
    int32_t NetworkId = 0;
    int32_t TransportStreamId = 0;
    std::string ChannelName; // TVTest's own name of the channel
    bool TvtPlay = false;    // TvtPlay answered: Duration and Position are valid
    int32_t Duration = 0;    // ms
    int32_t Position = 0;    // ms
    std::string DriverPath;  // the BonDriver TVTest has loaded
};

// The record the plug-in wrote at the start of `bytes`. Empty when it is
// shorter than the record or its Size does not name at least the record
// (a plug-in of another build); values out of their range are clamped and
// a name without its NUL is cut at the capacity.
std::optional<TViewerState> DecodeViewerState(const uint8_t* bytes, size_t size);

} // namespace qv
