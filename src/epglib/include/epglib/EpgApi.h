// EDCB's EPG library (EpgDataCap3.dll, or our own stand-in with the same five
// entry points) as the EPG reader uses it: it is fed the transport-stream
// packets of the EPG data files and then reports services and their events.
// Records are laid out exactly as the library lays them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(_WIN32) && !defined(_WIN64)
#define QV_EPG_API __stdcall
#else
#define QV_EPG_API
#endif

namespace qv {

struct TEpgSystemTime { // the layout of Windows' SYSTEMTIME
    uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

struct TEpgServiceRecord {
    uint16_t original_network_id;
    uint16_t transport_stream_id;
    uint16_t service_id;
    void* extInfo;
};

struct TEpgShortInfo {
    uint16_t nameLength;
    const char16_t* name; // zero-terminated UTF-16
    uint16_t textLength;
    const char16_t* text;
};

struct TEpgEventRecord {
    uint16_t event_id;
    uint8_t startTimeValid;
    TEpgSystemTime start;
    uint8_t durationValid;
    uint32_t durationSec;
    const TEpgShortInfo* shortInfo;
    void* extInfo;
    void* contentInfo;
    void* componentInfo;
    void* audioInfo;
    void* eventGroupInfo;
    void* eventRelayInfo;
    uint8_t freeCAFlag;
};

#if defined(_WIN32) && !defined(_WIN64)
// The offsets the 32-bit library uses.
static_assert(sizeof(TEpgServiceRecord) == 12 && offsetof(TEpgServiceRecord, service_id) == 4);
static_assert(sizeof(TEpgEventRecord) == 60);
static_assert(offsetof(TEpgEventRecord, startTimeValid) == 2 &&
              offsetof(TEpgEventRecord, start) == 4);
static_assert(offsetof(TEpgEventRecord, start.wHour) == 12 &&
              offsetof(TEpgEventRecord, start.wMinute) == 14);
static_assert(offsetof(TEpgEventRecord, durationValid) == 20 &&
              offsetof(TEpgEventRecord, durationSec) == 24);
static_assert(offsetof(TEpgEventRecord, shortInfo) == 28 &&
              offsetof(TEpgEventRecord, freeCAFlag) == 56);
static_assert(offsetof(TEpgShortInfo, name) == 4);
#endif

// The five entry points, as calls on one library. Results: 1 is success.
class IEpgLibrary {
  public:
    virtual ~IEpgLibrary() = default;
    virtual uint32_t InitializeEP(int32_t asyncFlag, uint32_t* id) = 0;
    virtual uint32_t UnInitializeEP(uint32_t id) = 0;
    virtual uint32_t AddTSPacketEP(uint32_t id, const uint8_t* data, uint32_t size) = 0;
    // The array belongs to the library and stays valid until its next call.
    virtual uint32_t GetServiceListEpgDBEP(uint32_t id, uint32_t* count,
                                           const TEpgServiceRecord** list) = 0;
    virtual uint32_t GetEpgInfoListEP(uint32_t id, uint16_t onid, uint16_t tsid, uint16_t sid,
                                      uint32_t* count, const TEpgEventRecord** list) = 0;
};

// The process-wide library, loaded from a path. A library that lacks one of
// the five entry points counts as absent. Returns false when nothing usable
// is at the path. Any library loaded before is unloaded first.
bool LoadEpgDll(const std::string& path);
void UnloadEpgDll();
// The loaded library, or null.
IEpgLibrary* EpgDll();

} // namespace qv
