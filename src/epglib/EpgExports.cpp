// The five entry points of EpgDataCap3.dll, under their plain names (x86:
// linked with --kill-at), with the calling convention the host calls them by.
#include <type_traits>

#include "epglib/EpgInstance.h"

#ifdef _WIN32
#define QV_EPG_EXPORT extern "C" __declspec(dllexport)
#else
#define QV_EPG_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

qv::TEpgInstances& Instances() {
    static qv::TEpgInstances instances;
    return instances;
}

} // namespace

using qv::EpgFailed;

// The asynchronous mode of EDCB's library is not needed: packets are
// decoded as they arrive.
QV_EPG_EXPORT uint32_t QV_EPG_API InitializeEP(int32_t asyncFlag, uint32_t* id) {
    if (!id) return EpgFailed;
    *id = Instances().Create();
    return qv::EpgOk;
}

QV_EPG_EXPORT uint32_t QV_EPG_API UnInitializeEP(uint32_t id) {
    return Instances().Destroy(id) ? qv::EpgOk : EpgFailed;
}

QV_EPG_EXPORT uint32_t QV_EPG_API AddTSPacketEP(uint32_t id, const uint8_t* data, uint32_t size) {
    auto instance = Instances().Find(id);
    return instance ? instance->AddPackets(data, size) : EpgFailed;
}

QV_EPG_EXPORT uint32_t QV_EPG_API GetServiceListEpgDBEP(uint32_t id, uint32_t* count,
                                                        const qv::TEpgServiceRecord** list) {
    auto instance = Instances().Find(id);
    return instance ? instance->ServiceList(count, list) : EpgFailed;
}

// The ids are 16-bit values; on x86 each still takes a 32-bit stack slot.
QV_EPG_EXPORT uint32_t QV_EPG_API GetEpgInfoListEP(uint32_t id, uint16_t onid, uint16_t tsid,
                                                   uint16_t sid, uint32_t* count,
                                                   const qv::TEpgEventRecord** list) {
    auto instance = Instances().Find(id);
    return instance ? instance->EventList(onid, tsid, sid, count, list) : EpgFailed;
}

#if defined(_WIN32) && !defined(_WIN64)
// The stdcall signatures the host's reader calls (the records' offsets are
// asserted beside their declarations).
static_assert(std::is_same_v<decltype(&InitializeEP), uint32_t(__stdcall*)(int32_t, uint32_t*)>);
static_assert(std::is_same_v<decltype(&UnInitializeEP), uint32_t(__stdcall*)(uint32_t)>);
static_assert(std::is_same_v<decltype(&AddTSPacketEP),
                             uint32_t(__stdcall*)(uint32_t, const uint8_t*, uint32_t)>);
static_assert(
    std::is_same_v<decltype(&GetServiceListEpgDBEP),
                   uint32_t(__stdcall*)(uint32_t, uint32_t*, const qv::TEpgServiceRecord**)>);
static_assert(std::is_same_v<decltype(&GetEpgInfoListEP),
                             uint32_t(__stdcall*)(uint32_t, uint16_t, uint16_t, uint16_t, uint32_t*,
                                                  const qv::TEpgEventRecord**)>);
static_assert(sizeof(qv::TEpgServiceRecord) == 12 && sizeof(qv::TEpgEventRecord) == 60);
#endif
