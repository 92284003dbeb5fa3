// One instance of the library: the packets it was fed, and the record
// arrays it hands out, which stay valid until its next call of the same kind.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "epglib/EpgApi.h"
#include "epglib/EpgDatabase.h"
#include "epglib/TsSectionReader.h"

namespace qv {

// Results of the entry points.
constexpr uint32_t EpgOk = 1, EpgFailed = 0;

class TEpgInstance {
  public:
    TEpgInstance();
    TEpgInstance(const TEpgInstance&) = delete;
    TEpgInstance& operator=(const TEpgInstance&) = delete;

    // Whole 188-byte packets; damaged and foreign packets are skipped.
    uint32_t AddPackets(const uint8_t* data, uint32_t size);
    uint32_t ServiceList(uint32_t* count, const TEpgServiceRecord** list);
    uint32_t EventList(uint16_t onid, uint16_t tsid, uint16_t sid, uint32_t* count,
                       const TEpgEventRecord** list);

  private:
    std::mutex FLock; // callers may share an instance between threads
    TEpgDatabase FDatabase;
    TTsSectionReader FReader;
    std::vector<TEpgServiceRecord> FServices;
    std::vector<TEpgEventRecord> FEvents;
    std::vector<TEpgShortInfo> FShortInfos;
    std::vector<std::u16string> FTexts; // what the short infos point at
};

// The instances by id, for the entry points. Ids start at 1 and are not
// reused while the library is loaded.
class TEpgInstances {
  public:
    uint32_t Create();
    bool Destroy(uint32_t id);
    // Null for an unknown id. The instance stays alive while it is used,
    // even if another thread destroys it meanwhile.
    std::shared_ptr<TEpgInstance> Find(uint32_t id);

  private:
    std::mutex FLock;
    std::vector<std::pair<uint32_t, std::shared_ptr<TEpgInstance>>> FInstances;
    uint32_t FNextId = 1;
};

} // namespace qv
