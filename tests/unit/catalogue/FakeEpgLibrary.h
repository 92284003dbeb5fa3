// An EPG library inside the test: serves service and event records laid out
// as the real library lays them out, and records what it was fed. Like the
// real one it answers from buffers of its own that its next call reuses.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "epglib/EpgApi.h"
#include "catalogue/LocalTime.h"

namespace qvtest {

struct TFakeEvent {
    // Local start date and time; a field may be out of range on purpose.
    int Year = 2026, Month = 12, Day = 17, Hour = 20, Minute = 0;
    uint32_t DurationMinutes = 60;
    std::u16string Title;
    uint8_t FreeCA = 0;
    bool StartValid = true, DurationValid = true, HasShortInfo = true;
};

inline TFakeEvent Event(int day, int hour, int minute, uint32_t minutes,
                        const std::u16string& title, uint8_t freeCA = 0) {
    TFakeEvent e;
    e.Day = day, e.Hour = hour, e.Minute = minute, e.DurationMinutes = minutes, e.Title = title,
    e.FreeCA = freeCA;
    return e;
}

class TFakeEpgLibrary : public qv::IEpgLibrary {
  public:
    // A service with its events (in the order the library reports them);
    // `available` false makes its event query fail.
    void AddService(uint16_t onid, uint16_t tsid, uint16_t sid, std::vector<TFakeEvent> events,
                    bool available = true) {
        Services.push_back({onid, tsid, sid, nullptr});
        Events[{onid, tsid, sid}] = {std::move(events), available};
    }

    uint32_t InitializeEP(int32_t asyncFlag, uint32_t* id) override {
        ++Initialized;
        AsyncFlag = asyncFlag;
        *id = 7;
        return 1;
    }
    uint32_t UnInitializeEP(uint32_t id) override {
        UnInitializedId = id;
        ++UnInitialized;
        return 1;
    }
    uint32_t AddTSPacketEP(uint32_t id, const uint8_t* data, uint32_t size) override {
        Packets.emplace_back(reinterpret_cast<const char*>(data), size);
        return AcceptPackets-- > 0 ? 1 : 0;
    }
    uint32_t GetServiceListEpgDBEP(uint32_t id, uint32_t* count,
                                   const qv::TEpgServiceRecord** list) override {
        ServiceReply = Services;
        *count = static_cast<uint32_t>(ServiceReply.size());
        *list = ServiceReply.data();
        return 1;
    }
    uint32_t GetEpgInfoListEP(uint32_t id, uint16_t onid, uint16_t tsid, uint16_t sid,
                              uint32_t* count, const qv::TEpgEventRecord** list) override {
        // The array of the service query is valid only until the next call.
        for (qv::TEpgServiceRecord& stale : ServiceReply)
            stale = {0xDEAD, 0xDEAD, 0xDEAD, nullptr};
        auto found = Events.find({onid, tsid, sid});
        if (found == Events.end() || !found->second.second) return 0;
        Records.clear();
        ShortInfos.clear();
        for (const TFakeEvent& e : found->second.first)
            Records.push_back(Record(e));
        *count = static_cast<uint32_t>(Records.size());
        *list = Records.data();
        return 1;
    }

    std::vector<qv::TEpgServiceRecord> Services;
    std::map<std::tuple<uint16_t, uint16_t, uint16_t>, std::pair<std::vector<TFakeEvent>, bool>>
        Events;
    std::vector<std::string> Packets;
    long AcceptPackets = 1L << 30; // packets accepted before the library refuses
    int Initialized = 0, UnInitialized = 0, AsyncFlag = -1;
    uint32_t UnInitializedId = 0;

  private:
    qv::TEpgEventRecord Record(const TFakeEvent& e) {
        qv::TEpgEventRecord r{};
        r.event_id = 1;
        r.startTimeValid = e.StartValid;
        r.start = {uint16_t(e.Year), uint16_t(e.Month),  0, uint16_t(e.Day),
                   uint16_t(e.Hour), uint16_t(e.Minute), 0, 0};
        r.durationValid = e.DurationValid;
        r.durationSec = e.DurationMinutes * 60;
        if (e.HasShortInfo) {
            ShortInfos.push_back({uint16_t(e.Title.size()), e.Title.c_str(), 0, u""});
            r.shortInfo = &ShortInfos.back();
        }
        r.freeCAFlag = e.FreeCA;
        return r;
    }

    std::vector<qv::TEpgServiceRecord> ServiceReply;
    std::vector<qv::TEpgEventRecord> Records;
    std::deque<qv::TEpgShortInfo> ShortInfos; // stable addresses
};

class TFakeClock : public qv::IClock {
  public:
    qv::TLocalTime Now() override { return Time; }
    void Set(int day, int hour, int minute) {
        Time = qv::EncodeLocalTime(2026, 12, day, hour, minute, 0, 0);
    }
    qv::TLocalTime Time = qv::EncodeLocalTime(2026, 12, 17, 20, 30, 0, 0);
};

} // namespace qvtest
