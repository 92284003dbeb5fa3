#include "epglib/EpgInstance.h"

#include <algorithm>

#include "epglib/AribText.h"

namespace qv {

namespace {

TEpgSystemTime SystemTime(const TEpgTime& t) {
    return {t.Year, t.Month, t.DayOfWeek, t.Day, t.Hour, t.Minute, t.Second, 0};
}

uint16_t Length16(const std::u16string& s) {
    return uint16_t(std::min<size_t>(s.size(), 0xFFFF));
}

} // namespace

TEpgInstance::TEpgInstance()
    : FReader(
          [this](const uint8_t* section, size_t size) { FDatabase.AddSection(section, size); }) {}

uint32_t TEpgInstance::AddPackets(const uint8_t* data, uint32_t size) {
    if (!data || size == 0 || size % TsPacketSize != 0) return EpgFailed;
    std::lock_guard<std::mutex> lock(FLock);
    for (uint32_t at = 0; at < size; at += TsPacketSize)
        FReader.AddPacket(data + at);
    return EpgOk;
}

uint32_t TEpgInstance::ServiceList(uint32_t* count, const TEpgServiceRecord** list) {
    if (!count || !list) return EpgFailed;
    std::lock_guard<std::mutex> lock(FLock);
    FServices.clear();
    for (const TEpgServiceId& id : FDatabase.Services())
        FServices.push_back({id.OriginalNetworkId, id.TransportStreamId, id.ServiceId, nullptr});
    *count = uint32_t(FServices.size());
    *list = FServices.empty() ? nullptr : FServices.data();
    return EpgOk;
}

uint32_t TEpgInstance::EventList(uint16_t onid, uint16_t tsid, uint16_t sid, uint32_t* count,
                                 const TEpgEventRecord** list) {
    if (!count || !list) return EpgFailed;
    *count = 0;
    *list = nullptr;
    std::lock_guard<std::mutex> lock(FLock);
    std::vector<const TEpgEvent*> events;
    if (!FDatabase.Events({onid, tsid, sid}, events)) return EpgFailed;

    // Sized first: the records point into these vectors.
    FEvents.assign(events.size(), TEpgEventRecord{});
    FShortInfos.assign(events.size(), TEpgShortInfo{});
    FExtendedInfos.assign(events.size(), TEpgExtendedInfo{});
    FTexts.clear();
    FTexts.reserve(events.size() * 3); // never moved once pointed at
    for (size_t i = 0; i < events.size(); ++i) {
        const TEpgEvent& e = *events[i];
        TEpgEventRecord& r = FEvents[i];
        r.event_id = e.EventId;
        r.startTimeValid = e.StartValid;
        if (e.StartValid) r.start = SystemTime(e.Start);
        r.durationValid = e.DurationValid;
        r.durationSec = e.DurationSec;
        r.freeCAFlag = e.FreeCA;
        if (e.Extended) {
            const std::u16string& text =
                FTexts.emplace_back(ExtendedEventText(e.Extended, e.ExtendedLength));
            FExtendedInfos[i] = {Length16(text), text.c_str()};
            r.extInfo = &FExtendedInfos[i];
        }
        if (!e.HasShortInfo) continue;
        const std::u16string& name = FTexts.emplace_back(DecodeAribText(e.Name, e.NameLength));
        const std::u16string& text = FTexts.emplace_back(DecodeAribText(e.Text, e.TextLength));
        FShortInfos[i] = {Length16(name), name.c_str(), Length16(text), text.c_str()};
        r.shortInfo = &FShortInfos[i];
    }
    *count = uint32_t(FEvents.size());
    *list = FEvents.data();
    return EpgOk;
}

uint32_t TEpgInstances::Create() {
    auto instance = std::make_shared<TEpgInstance>();
    std::lock_guard<std::mutex> lock(FLock);
    const uint32_t id = FNextId++;
    if (FNextId == 0) FNextId = 1; // 0 is never an id
    FInstances.emplace_back(id, std::move(instance));
    return id;
}

bool TEpgInstances::Destroy(uint32_t id) {
    std::lock_guard<std::mutex> lock(FLock);
    auto found = std::find_if(FInstances.begin(), FInstances.end(),
                              [id](const auto& entry) { return entry.first == id; });
    if (found == FInstances.end()) return false;
    FInstances.erase(found);
    return true;
}

std::shared_ptr<TEpgInstance> TEpgInstances::Find(uint32_t id) {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& [key, instance] : FInstances)
        if (key == id) return instance;
    return nullptr;
}

} // namespace qv
