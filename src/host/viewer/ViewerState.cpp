#include "host/viewer/ViewerState.h"

#include <algorithm>
#include <cstring>

#include "base/TextConv.h"
#include "protocol/HalvexaProtocol.h"

namespace qv {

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
    const char16_t* name = r.ChannelName;
    const size_t length = std::find(name, name + halvexa::StateNameCapacity, u'\0') - name;
    s.ChannelName = Utf16ToUtf8(std::u16string_view(name, length));
    s.TvtPlay = r.TvtPlay != 0;
    s.Duration = s.TvtPlay ? std::max<int32_t>(r.Duration, 0) : 0;
    s.Position = s.TvtPlay ? std::clamp<int32_t>(r.Position, 0, s.Duration) : 0;
    return s;
}

} // namespace qv
