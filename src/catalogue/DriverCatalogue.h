// What the viewer bridge needs of the channel catalogue: the BonDrivers that
// serve a kind of tuning space and the channels of that kind. The catalogue
// implements it; tests give the bridge a catalogue of their own.
#pragma once

#include <cstdint>

namespace qv {

class TBonDriverInfo;
class TChannelInfo;

class IDriverCatalogue {
  public:
    virtual ~IDriverCatalogue() = default;
    virtual int32_t DriverCount(int32_t kind) const = 0;
    // Null outside the list.
    virtual const TBonDriverInfo* GetDriver(int32_t kind, int32_t position) const = 0;
    virtual const TChannelInfo* GetChannel(int32_t kind, int32_t position) const = 0;
};

} // namespace qv
