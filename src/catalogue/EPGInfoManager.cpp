/*
 * Builds one programme list per service from EPG data files through IEpgLibrary and answers
 * current/next questions from those lists. Refresh does nothing until a day has passed since its
 * last success. Otherwise it opens a library instance through TEpgSession, feeds the folder's .dat
 * files to it with FeedFolder, and then has ReadServices copy each service's events into a list
 * sorted by start. GetProgrammes finds a list by the key from EpgServiceKey and erases entries
 * that have ended from it, so stored lists shrink as queries move forward in time.
 */
#include "catalogue/EPGInfoManager.h"

#include <algorithm>
#include <cstdio>

#include "base/Errors.h"
#include "base/Path.h"
#include "base/TextConv.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

namespace qv {

namespace {

constexpr uint32_t PacketSize = 188;
// Times count milliseconds, so this is two days; events starting later than that after the refresh
// are left out.
constexpr TLocalTime KeepAhead = 2 * MSecsPerDay;

// The library's instance, given back however the rebuild ends.
class TEpgSession {
  public:
    // InitializeEP is paired with UnInitializeEP in the destructor, so the instance is released
    // even when Refresh leaves by an exception.
    explicit TEpgSession(IEpgLibrary& library) : FLibrary(library) {
        FLibrary.InitializeEP(0, &FId);
    }
    ~TEpgSession() { FLibrary.UnInitializeEP(FId); }
    TEpgSession(const TEpgSession&) = delete;
    TEpgSession& operator=(const TEpgSession&) = delete;
    uint32_t Id() const { return FId; }

  private:
    IEpgLibrary& FLibrary;
    uint32_t FId = 0;
};

std::u16string_view ZeroTerminated(const char16_t* text) {
    if (!text) return {};
    size_t n = 0;
    while (text[n])
        ++n;
    return {text, n};
}

std::string ProgrammeText(const TEpgEventRecord& e, const std::string& title) {
    char time[16];
    // %.2d zero-pads, so 9:05 gives "09:05 ", with a space before the title.
    std::snprintf(time, sizeof time, "%.2d:%.2d ", e.start.wHour, e.start.wMinute);
    return time + title;
}

TLocalTime StartOf(const TEpgEventRecord& e, const TEpgServiceRecord& service) {
    const TEpgSystemTime& t = e.start;
    try {
        return EncodeLocalTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                               t.wMilliseconds);
    } catch (const EConvertError& error) {
        // Rethrown with the event and service ids so the message points to the record; the
        // original text is kept at the end.
        throw EConvertError("EPG event " + std::to_string(e.event_id) + " of service " +
                            std::to_string(service.service_id) +
                            " has no valid start: " + error.what());
    }
}

} // namespace

uint64_t EpgServiceKey(int64_t serviceId, int64_t networkId, int64_t transportStreamId) {
    // The service id goes from bit 32, the network id from bit 16 and the transport stream id into
    // the low bits: 0x400, 4 and 0x7FE0 give 0x40000047FE0.
    return uint64_t(serviceId) * 0x100000000u + uint64_t(networkId) * 0x10000u +
           uint64_t(transportStreamId);
}

void TEPGInfoList::Insert(TEPGInfo info) {
    // lower_bound on the start time keeps the list sorted; a new event with an equal start goes
    // before the existing ones.
    auto at = std::lower_bound(
        FItems.begin(), FItems.end(), info.FStartTime,
        [](const TEPGInfo& item, TLocalTime start) { return item.FStartTime < start; });
    FItems.insert(at, std::move(info));
}

TEPGInfoManager::TEPGInfoManager(std::string folder, IEpgLibrary& library, IDirectoryLister& lister,
                                 IClock& clock)
    : FFolder(std::move(folder)), FLibrary(library), FLister(lister), FClock(clock) {}

void TEPGInfoManager::ClearLists() {
    FLists.clear();
}

void TEPGInfoManager::Refresh() {
    // A failed refresh leaves FLastRefresh unchanged, so the next call tries again.
    if (FClock.Now() - FLastRefresh < MSecsPerDay) return;
    try {
        TEpgSession session(FLibrary);
        FeedFolder(session.Id());
        // The time is read again after feeding, which can take a while, and serves both as the
        // filter reference and as the new refresh time.
        const TLocalTime reference = FClock.Now();
        // FLists is replaced only after ReadServices returns; an exception leaves the old lists in
        // place.
        FLists = ReadServices(session.Id(), reference);
        FLastRefresh = reference;
        FRefreshError.clear();
    } catch (const EQuorvaneError& error) {
        // The message is kept for later reporting, and the error still goes to the caller.
        FRefreshError = error.what();
        throw;
    }
}

// Every ordinary "*.dat" file, in listing order, packet by packet; a file
// ends early at a partial last packet or when the library refuses a packet.
void TEPGInfoManager::FeedFolder(uint32_t id) {
    std::vector<TDirEntry> entries;
    FLister.List(FFolder, "*.dat", entries);
    for (const TDirEntry& entry : entries) {
        if (entry.Attributes & (FILE_ATTR_HIDDEN | FILE_ATTR_SYSTEM | FILE_ATTR_DIRECTORY))
            continue;
        const std::vector<uint8_t> data = ReadFileBytes(JoinPath(FFolder, entry.Name));
        // fed never passes data.size(), so the subtraction cannot wrap; a 400-byte file feeds two
        // packets and leaves 24 bytes unused.
        for (size_t fed = 0; data.size() - fed >= PacketSize; fed += PacketSize)
            if (FLibrary.AddTSPacketEP(id, data.data() + fed, PacketSize) != 1) break;
    }
}

TEPGInfoManager::TLists TEPGInfoManager::ReadServices(uint32_t id, TLocalTime reference) {
    TLists lists;
    uint32_t serviceCount = 0;
    const TEpgServiceRecord* services = nullptr;
    FLibrary.GetServiceListEpgDBEP(id, &serviceCount, &services);
    // Copied whole before the first event query: the library's array is
    // valid only until its next call.
    const std::vector<TEpgServiceRecord> serviceList =
        services ? std::vector<TEpgServiceRecord>(services, services + serviceCount)
                 : std::vector<TEpgServiceRecord>();
    for (const TEpgServiceRecord& service : serviceList) {
        uint32_t eventCount = 0;
        const TEpgEventRecord* events = nullptr;
        if (FLibrary.GetEpgInfoListEP(id, service.original_network_id, service.transport_stream_id,
                                      service.service_id, &eventCount, &events) != 1)
            continue;
        // A list is made even for a service whose events are all filtered out.
        auto list = std::make_unique<TEPGInfoList>(EpgServiceKey(
            service.service_id, service.original_network_id, service.transport_stream_id));
        for (uint32_t k = 0; k < eventCount && events; ++k) {
            const TEpgEventRecord& e = events[k];
            if (!e.shortInfo || !e.startTimeValid || !e.durationValid) continue;
            TEPGInfo info;
            info.FStartTime = StartOf(e, service);
            info.FEndTime = info.FStartTime + TLocalTime(e.durationSec) * 1000;
            // Keeps events that overlap the window from the reference to two days later; one that
            // ended before it or starts after it is skipped.
            if (info.FEndTime < reference || info.FStartTime > reference + KeepAhead) continue;
            info.FTitle = Utf16ToUtf8(ZeroTerminated(e.shortInfo->name));
            info.FText = ProgrammeText(e, info.FTitle);
            info.FFreeCA = e.freeCAFlag;
            list->Insert(std::move(info));
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

TProgrammePair TEPGInfoManager::GetProgrammes(int32_t serviceId, int32_t networkId,
                                              int32_t transportStreamId, TLocalTime time,
                                              bool hideFreeCA) {
    const uint64_t key = EpgServiceKey(serviceId, networkId, transportStreamId);
    auto found = std::find_if(FLists.begin(), FLists.end(),
                              [key](const auto& list) { return list->FKey == key; });
    if (found == FLists.end()) return {};
    std::vector<TEPGInfo>& items = (*found)->FItems;
    // Everything before the first item whose end lies after time is erased from the stored list,
    // not only from this reply; a later query for an earlier time no longer sees those items.
    auto ended = std::find_if(items.begin(), items.end(),
                              [time](const TEPGInfo& i) { return i.FEndTime > time; });
    items.erase(items.begin(), ended);
    auto visible = [hideFreeCA](const TEPGInfo& info) {
        // A hidden free-CA entry still takes its slot: a hidden current programme leaves Current
        // empty and does not move the next one up.
        return hideFreeCA && info.FFreeCA ? std::nullopt : std::optional<TEPGInfo>(info);
    };
    TProgrammePair pair;
    if (items.empty()) return pair;
    // If the first remaining item has not started yet, there is no current programme, and that
    // item is reported as Next.
    if (items[0].FStartTime > time) {
        pair.Next = visible(items[0]);
    } else {
        pair.Current = visible(items[0]);
        if (items.size() > 1) pair.Next = visible(items[1]);
    }
    return pair;
}

std::string TEPGInfoManager::GetProgrammeText(int32_t serviceId, int32_t networkId,
                                              int32_t transportStreamId, TLocalTime time,
                                              bool hideFreeCA) {
    return ProgrammePairText(
        GetProgrammes(serviceId, networkId, transportStreamId, time, hideFreeCA));
}

std::string ProgrammePairText(const TProgrammePair& pair) {
    const std::string current = pair.Current ? pair.Current->FText : std::string();
    const std::string next = pair.Next ? pair.Next->FText : std::string();
    // Without a next text the current text alone is returned, possibly empty; otherwise the two
    // are joined with "<br>", even when the current one is empty.
    return next.empty() ? current : current + "<br>" + next;
}

} // namespace qv
