// The programme guide behind the channel lists: for every service that the
// EPG library reports, the programmes that have not ended and begin within
// two days, rebuilt at most once a day and pruned as programmes end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "epglib/EpgApi.h"
#include "catalogue/LocalTime.h"

namespace qv {

class IDirectoryLister;

class TEPGInfo {
  public:
    TLocalTime FStartTime = 0;
    TLocalTime FEndTime = 0; // start plus duration
    std::string FTitle;      // UTF-8
    std::string FText;       // "HH:MM title"
    uint8_t FFreeCA = 0;
};

// The programmes of one service, ascending by start; of two equal starts the
// one added later stands first.
class TEPGInfoList {
  public:
    explicit TEPGInfoList(uint64_t key) : FKey(key) {}
    void Insert(TEPGInfo info);

    std::vector<TEPGInfo> FItems;
    uint64_t FKey;
};

// The programme on air and the next one; either may be missing.
struct TProgrammePair {
    std::optional<TEPGInfo> Current, Next;
};

// The phone's text of the pair: "current", "current<br>next", "<br>next" or "".
std::string ProgrammePairText(const TProgrammePair& pair);

// service_id × 2^32 + original_network_id × 2^16 + transport_stream_id, the
// three values added as they are.
uint64_t EpgServiceKey(int64_t serviceId, int64_t networkId, int64_t transportStreamId);

class TEPGInfoManager {
  public:
    TEPGInfoManager(std::string folder, IEpgLibrary& library, IDirectoryLister& lister,
                    IClock& clock);
    TEPGInfoManager(const TEPGInfoManager&) = delete;
    TEPGInfoManager& operator=(const TEPGInfoManager&) = delete;

    // Rebuilds the lists when a day or more has passed since the last build:
    // feeds every "*.dat" file of the folder to the library and keeps the
    // events that have not ended and begin within two days. An event whose
    // start is no valid date stops it with EConvertError; file errors (a file
    // EDCB holds open, say) propagate as EOpenError/EReadError. A failed
    // rebuild keeps the lists of the last good one and LastRefresh, so the
    // next call tries again, and leaves its text in RefreshError.
    void Refresh();
    // Why the last rebuild failed; empty when it succeeded or none was tried.
    const std::string& RefreshError() const { return FRefreshError; }

    // The programme on air at `time` and the next one: "current",
    // "current<br>next", "<br>next" or "". Programmes flagged free-CA are left
    // out when `hideFreeCA` is set. Drops the service's ended programmes.
    std::string GetProgrammeText(int32_t serviceId, int32_t networkId, int32_t transportStreamId,
                                 TLocalTime time, bool hideFreeCA);
    // The same two programmes as records; a hidden free-CA one is missing.
    TProgrammePair GetProgrammes(int32_t serviceId, int32_t networkId, int32_t transportStreamId,
                                 TLocalTime time, bool hideFreeCA);

    void ClearLists();
    const std::vector<std::unique_ptr<TEPGInfoList>>& Lists() const { return FLists; }
    TLocalTime LastRefresh() const { return FLastRefresh; }

  private:
    using TLists = std::vector<std::unique_ptr<TEPGInfoList>>;

    void FeedFolder(uint32_t id);
    TLists ReadServices(uint32_t id, TLocalTime reference);

    std::string FFolder;
    IEpgLibrary& FLibrary;
    IDirectoryLister& FLister;
    IClock& FClock;
    TLists FLists;
    TLocalTime FLastRefresh = 0;
    std::string FRefreshError;
};

} // namespace qv
