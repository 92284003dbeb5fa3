// What the viewer bridge needs of the channel catalogue: the BonDrivers that
// serve a kind of tuning space and the channels of that kind.
#pragma once

#include <cstdint>

#include "catalogue/BonDriverManager.h"

namespace qv {

class IDriverCatalogue {
  public:
    virtual ~IDriverCatalogue() = default;
    virtual int32_t DriverCount(int32_t kind) const = 0;
    // Null outside the list.
    virtual const TBonDriverInfo* GetDriver(int32_t kind, int32_t position) const = 0;
    virtual const TChannelInfo* GetChannel(int32_t kind, int32_t position) const = 0;
};

// The catalogue class itself seen through the interface:
// TDriverCatalogueOf<TBonDriverManager> view(catalogue);
template <class TCatalogue> class TDriverCatalogueOf : public IDriverCatalogue {
  public:
    explicit TDriverCatalogueOf(const TCatalogue& catalogue) : FCatalogue(catalogue) {}
    int32_t DriverCount(int32_t kind) const override { return FCatalogue.DriverCount(kind); }
    const TBonDriverInfo* GetDriver(int32_t kind, int32_t position) const override {
        return FCatalogue.GetDriver(kind, position);
    }
    const TChannelInfo* GetChannel(int32_t kind, int32_t position) const override {
        return FCatalogue.GetChannel(kind, position);
    }

  private:
    const TCatalogue& FCatalogue;
};

} // namespace qv
