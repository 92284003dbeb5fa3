// A shared library with the EPG library's entry points, for the loader's
// tests. It reports one service with two events: 20:00 and 21:00 on
// 2026-12-17, or, when a packet fed since InitializeEP reads
// "\x47DATE YYYY-MM-DD HH", HH:00 and HH:30 of that date, each two hours
// long (a date Windows would refuse is reported as it is). Built once with
// all five entry points and once without "GetEpgInfoListEP".
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "epglib/EpgApi.h"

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
int g_year, g_month, g_day, g_hour; // of a dated packet; 0 without one

qv::TEpgEventRecord MakeEvent(uint16_t hour, uint16_t minute, uint32_t seconds,
                              const qv::TEpgShortInfo* info) {
    qv::TEpgEventRecord e{};
    e.startTimeValid = 1;
    e.start = {2026, 12, 4, 17, hour, minute, 0, 0};
    if (g_year)
        e.start = {uint16_t(g_year), uint16_t(g_month), 0, uint16_t(g_day), hour, minute, 0, 0};
    e.durationValid = 1;
    e.durationSec = seconds;
    e.shortInfo = info;
    return e;
}

void ReadDate(const uint8_t* packet) {
    char text[32] = {};
    std::memcpy(text, packet + 1, sizeof text - 1);
    int year, month, day, hour;
    if (std::sscanf(text, "DATE %d-%d-%d %d", &year, &month, &day, &hour) == 4)
        g_year = year, g_month = month, g_day = day, g_hour = hour;
}

} // namespace

QV_EXPORT uint32_t QV_EPG_API InitializeEP(int32_t, uint32_t* id) {
    g_packets = 0;
    g_year = 0;
    *id = 42;
    return 1;
}

QV_EXPORT uint32_t QV_EPG_API UnInitializeEP(uint32_t) {
    return 1;
}

QV_EXPORT uint32_t QV_EPG_API AddTSPacketEP(uint32_t, const uint8_t* data, uint32_t size) {
    if (size != 188 || data[0] != 0x47) return 0;
    ++g_packets;
    ReadDate(data);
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
    if (g_year) {
        g_events[0] = MakeEvent(uint16_t(g_hour), 0, 7200, &g_news);
        g_events[1] = MakeEvent(uint16_t(g_hour), 30, 7200, &g_drama);
    } else {
        g_events[0] = MakeEvent(20, 0, 3600, &g_news);
        g_events[1] = MakeEvent(21, 0, 3600, &g_drama);
    }
    *count = g_packets >= 2 ? 2 : 1;
    *list = g_events;
    return 1;
}
#endif
