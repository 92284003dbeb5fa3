// Which catalogue entry TVTest is tuned to: its BonDriver, tuning space and
// channel (and the service, where one channel carries several) looked up
// among the catalogue's drivers and channel lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/DriverCatalogue.h"

namespace qv {

// The driver's tuning space of a kind (0, 1, 2); -1 for none or another kind.
int32_t SpaceOfKind(const TBonDriverInfo& driver, int32_t kind);

struct TCatalogueMatch {
    int32_t Kind = 0;
    int32_t Position = 0;
    const TChannelInfo* Channel = nullptr;
};

// The driver is a catalogue driver of the same path (letter case ignored),
// or failing that of the same file name; the kind is the one whose space
// number it is; the entry is the one of that channel and service, or the
// first of that channel when none names the service. Empty when nothing
// matches.
std::optional<TCatalogueMatch> MatchCatalogueChannel(const IDriverCatalogue& catalogue,
                                                     const std::string& driverPath, int32_t space,
                                                     int32_t channel, int32_t serviceId);

} // namespace qv
