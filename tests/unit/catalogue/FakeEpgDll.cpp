// A shared library with the EPG library's entry points, for the loader's
// tests. It reports one service with two events, whatever it is fed. Built
// once with all five entry points and once without "GetEpgInfoListEP".
#include <cstdint>

#include "catalogue/EpgLibrary.h"

#ifdef _WIN32
#define QV_EXPORT extern "C" __declspec(dllexport)
#else
#define QV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

uint32_t g_packets = 0;
const qv::TEpgShortInfo g_news{4, u"News", 0, nullptr};
const qv::TEpgShortInfo g_drama{5, u"ドラマ", 0, nullptr};
const qv::TEpgServiceRecord g_services[1] = {{4, 16625, 101, nullptr}};
qv::TEpgEventRecord g_events[2];

qv::TEpgEventRecord MakeEvent(uint16_t hour, const qv::TEpgShortInfo* info) {
    qv::TEpgEventRecord e{};
    e.startTimeValid = 1;
    e.start = {2026, 12, 4, 17, hour, 0, 0, 0};
    e.durationValid = 1;
    e.durationSec = 3600;
    e.shortInfo = info;
    return e;
}

} // namespace

QV_EXPORT uint32_t QV_EPG_API InitializeEP(int32_t, uint32_t* id) {
    g_packets = 0;
    *id = 42;
    return 1;
}

QV_EXPORT uint32_t QV_EPG_API UnInitializeEP(uint32_t) {
    return 1;
}

QV_EXPORT uint32_t QV_EPG_API AddTSPacketEP(uint32_t, const uint8_t* data, uint32_t size) {
    if (size != 188 || data[0] != 0x47) return 0;
    ++g_packets;
    return 1;
}

QV_EXPORT uint32_t QV_EPG_API GetServiceListEpgDBEP(uint32_t id, uint32_t* count,
                                                    const qv::TEpgServiceRecord** list) {
    *count = id == 42 ? 1 : 0;
    *list = g_services;
    return 1;
}

#ifndef QV_FAKE_EPG_PARTIAL
// The answer depends on the packets fed, so a test sees that they arrived.
QV_EXPORT uint32_t QV_EPG_API GetEpgInfoListEP(uint32_t, uint32_t onid, uint32_t tsid, uint32_t sid,
                                               uint32_t* count, const qv::TEpgEventRecord** list) {
    if (onid != 4 || tsid != 16625 || sid != 101) return 0;
    g_events[0] = MakeEvent(20, &g_news);
    g_events[1] = MakeEvent(21, &g_drama);
    *count = g_packets >= 2 ? 2 : 1;
    *list = g_events;
    return 1;
}
#endif
