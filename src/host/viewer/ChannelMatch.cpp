/*
 * Finds the catalogue channel that matches a driver path, tuning space, channel index and service
 * id. Terrestrial, BS and CS are tried in that order. For each kind, FindDriver locates the
 * driver, SpaceOfKind must give the requested space, and that kind's channels are scanned. An
 * entry with the same service id wins; otherwise the first entry with the channel index is
 * returned.
 */
#include "host/viewer/ChannelMatch.h"

#include "base/Path.h"
#include "base/StrUtil.h"
#include "catalogue/BonDriverManager.h"

namespace qv {

namespace {

// Full paths compared first, so that two drivers of one name in different
// folders are told apart; the name alone when the path is written otherwise.
const TBonDriverInfo* FindDriver(const IDriverCatalogue& catalogue, int32_t kind,
                                 const std::string& path) {
    const TBonDriverInfo* byName = nullptr;
    const std::string name = ExtractFileName(path);
    // GetDriver returns null past the last driver, which ends the loop.
    for (int32_t i = 0; const TBonDriverInfo* d = catalogue.GetDriver(kind, i); ++i) {
        if (SameText(d->FDriverPath, path)) return d;
        // Only the first name match is kept, but a full path match found later still wins.
        if (!byName && SameText(ExtractFileName(d->FDriverPath), name)) byName = d;
    }
    return byName;
}

} // namespace

int32_t SpaceOfKind(const TBonDriverInfo& driver, int32_t kind) {
    switch (kind) {
    case SPACE_TERRESTRIAL:
        return driver.FTerrestrialSpace;
    case SPACE_BS:
        return driver.FBSSpace;
    case SPACE_CS:
        return driver.FCSSpace;
    default:
        return -1;
    }
}

std::optional<TCatalogueMatch> MatchCatalogueChannel(const IDriverCatalogue& catalogue,
                                                     const std::string& driverPath, int32_t space,
                                                     int32_t channel, int32_t serviceId) {
    // An empty path or a negative space or channel returns nullopt without touching the catalogue.
    if (driverPath.empty() || space < 0 || channel < 0) return std::nullopt;
    for (int32_t kind : {SPACE_TERRESTRIAL, SPACE_BS, SPACE_CS}) {
        const TBonDriverInfo* driver = FindDriver(catalogue, kind, driverPath);
        if (!driver || SpaceOfKind(*driver, kind) != space) continue;
        std::optional<TCatalogueMatch> first;
        for (int32_t i = 0; const TChannelInfo* c = catalogue.GetChannel(kind, i); ++i) {
            if (c->FChannelIndex != channel) continue;
            // For example, channel 5 listed with services 101 and 102: asking for 102 returns the
            // second entry, and asking for 999 returns the first.
            if (c->FServiceID == serviceId) return TCatalogueMatch{kind, i, c};
            if (!first) first = TCatalogueMatch{kind, i, c};
        }
        // The fallback is returned before the next kind is looked at, so a later kind is tried
        // only when this one has no entry with the channel index.
        if (first) return first;
    }
    return std::nullopt;
}

} // namespace qv
