// What the browser remote needs of the channel lists: the rows of a kind as
// the phone's channel list shows them, each with its catalogue position and
// programmes, and the programmes of any service. Unlike the phone's list
// reply, it leaves the shared row map alone.
#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/EPGInfoManager.h"

namespace qv {

class TChannelInfo;

struct TChannelRow {
    int32_t Position = 0;                  // in the catalogue's list of the kind
    const TChannelInfo* Channel = nullptr; // the catalogue's entry
    TProgrammePair Programmes;             // empty without a guide
};

class IChannelGuide {
  public:
    virtual ~IChannelGuide() = default;
    // Same filter and order as "/GetChannelList" for the kind.
    virtual std::vector<TChannelRow> ChannelRows(int32_t kind) = 0;
    // The programme on air and the next one; empty without a guide.
    virtual TProgrammePair Programmes(int32_t serviceId, int32_t networkId,
                                      int32_t transportStreamId, bool hideFreeCA) = 0;
};

} // namespace qv
