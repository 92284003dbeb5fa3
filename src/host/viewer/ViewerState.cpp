#include "host/viewer/ViewerState.h"

#include <algorithm>
#include <cstring>

#include "base/TextConv.h"
#include "protocol/HalvexaProtocol.h"

namespace qv {

namespace {

// Up to the NUL, or the whole array when another writer left none.
template <size_t N> std::string Terminated(const char16_t (&text)[N]) {
    return Utf16ToUtf8(std::u16string_view(text, std::find(text, text + N, u'\0') - text));
}

} // namespace

std::optional<TViewerState> DecodeViewerState(const uint8_t* bytes, size_t size) {
    halvexa::ViewerStateRecord r;
    if (!bytes || size < sizeof r) return std::nullopt;
    std::memcpy(&r, bytes, sizeof r);
    if (r.Size < sizeof r) return std::nullopt;

    TViewerState s;
    s.Volume = std::clamp<int32_t>(r.Volume, 0, 100);
    s.Muted = r.Muted != 0;
    s.FullScreen = r.FullScreen != 0;
    s.ChannelKnown = r.Space >= 0 && r.Channel >= 0;
    s.Space = s.ChannelKnown ? r.Space : -1;
    s.Channel = s.ChannelKnown ? r.Channel : -1;
    // The ids are 16-bit in the broadcast; anything else is no id.
    auto id = [](int32_t v) { return v >= 0 && v <= 0xFFFF ? v : 0; };
    s.ServiceId = id(r.ServiceId);
    s.NetworkId = id(r.NetworkId);
    s.TransportStreamId = id(r.TransportStreamId);
    s.ChannelName = Terminated(r.ChannelName);
    s.DriverPath = Terminated(r.DriverPath);
    s.TvtPlay = r.TvtPlay != 0;
    s.Duration = s.TvtPlay ? std::max<int32_t>(r.Duration, 0) : 0;
    s.Position = s.TvtPlay ? std::clamp<int32_t>(r.Position, 0, s.Duration) : 0;
    return s;
}

} // namespace qv
