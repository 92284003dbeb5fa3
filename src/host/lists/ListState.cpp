#include "host/lists/ListState.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Path.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/EPGInfoManager.h"
#include "host/lists/AllowedFolders.h"
#include "host/lists/BrowsePath.h"
#include "host/lists/FolderScan.h"

namespace qv {

namespace {

const char FormFeed = '\f';

std::string OutsideText(const char* what, int32_t index, size_t size) {
    return std::string(what) + " " + std::to_string(index) + " is outside the last list (" +
           std::to_string(size) + " entries)";
}

} // namespace

TListState::TListState(TBonDriverManager& catalogue, IDirectoryLister& lister, TTextCompare compare,
                       IClock& clock)
    : FCatalogue(catalogue), FLister(lister), FCompare(std::move(compare)), FClock(clock) {}

void TListState::SetEpgManager(TEPGInfoManager* epg) {
    std::lock_guard<std::mutex> lock(FListLock);
    FEpgManager = epg;
}

void TListState::SetTsFolders(const TStringList& folders) {
    std::lock_guard<std::mutex> lock(FListLock);
    FTsFolders = folders;
    FFileList = folders;
}

std::string TListState::GetChannelListText(int32_t kind) {
    std::lock_guard<std::mutex> lock(FListLock);
    bool withGuide = false;
    const std::vector<TChannelRow> rows = ListedRows(kind, withGuide);
    FChannelMap.clear();
    std::string body;
    for (const TChannelRow& r : rows) {
        // Counted by rows, not by the body: an empty first name still takes row 0.
        if (!FChannelMap.empty()) body += FormFeed;
        body += r.Channel->FName;
        if (withGuide) body += "<br>" + ProgrammePairText(r.Programmes);
        FChannelMap.push_back(r.Position);
    }
    return body;
}

std::vector<TChannelRow> TListState::ChannelRows(int32_t kind) {
    std::lock_guard<std::mutex> lock(FListLock);
    bool withGuide = false;
    return ListedRows(kind, withGuide);
}

// With a guide, channels without a programme to show get no row.
std::vector<TChannelRow> TListState::ListedRows(int32_t kind, bool& withGuide) {
    const int32_t count = FCatalogue.ChannelCount(kind);
    withGuide = FEpgManager && RefreshGuide();
    const TLocalTime now = FClock.Now(); // one time for every row
    std::vector<TChannelRow> rows;
    for (int32_t i = 0; i < count; ++i) {
        TChannelRow row{i, FCatalogue.GetChannel(kind, i), {}};
        const TChannelInfo& c = *row.Channel;
        if (withGuide) {
            row.Programmes = FEpgManager->GetProgrammes(c.FServiceID, c.FNetworkID,
                                                        c.FTransportStreamID, now, c.FState3);
            if (!row.Programmes.Current && !row.Programmes.Next) continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TProgrammePair TListState::Programmes(int32_t serviceId, int32_t networkId,
                                      int32_t transportStreamId, bool hideFreeCA) {
    std::lock_guard<std::mutex> lock(FListLock);
    if (!FEpgManager || !RefreshGuide()) return {};
    return FEpgManager->GetProgrammes(serviceId, networkId, transportStreamId, FClock.Now(),
                                      hideFreeCA);
}

// A failed rebuild of the guide is told once: a request that meets a new
// failure fails with its text, and later ones that meet the same failure
// (the start of the servers has shown it already, or an earlier request)
// are served and try again next time. They list the programmes of the last
// good rebuild, or, while none has succeeded, the channels by name alone.
bool TListState::RefreshGuide() {
    const std::string told = FEpgManager->RefreshError();
    try {
        FEpgManager->Refresh();
    } catch (const EQuorvaneError& error) {
        if (told != error.what()) throw;
    }
    return FEpgManager->LastRefresh() != 0;
}

std::string TListState::GetFileListText(int32_t command) {
    std::lock_guard<std::mutex> lock(FListLock);
    if (command >= 0 && command < static_cast<int32_t>(FFileList.size())) {
        const std::string entry = FFileList[command]; // a copy: the scan replaces the list
        if (!entry.empty() && entry[0] == '/') {
            MoveTo(entry);
            ScanBrowseDir();
        } else if (IsFullFolderPath(entry) && IsAllowedFolder(entry)) {
            FBrowseDir = entry;
            ScanBrowseDir();
        } // else a file: the same listing again
    } else if (command == -1) {
        ScanBrowseDir();
    } else if (command == -2) {
        FBrowseDir.clear();
        ScanBrowseDir();
    }
    std::string body;
    for (size_t k = 0; k < FFileList.size(); ++k) {
        if (k) body += FormFeed;
        body += ServedEntry(FFileList[k]);
    }
    return body;
}

// "/.." goes up, to the top level from an allowed folder itself; "/name"
// goes into a sub-folder of the folder being browsed.
void TListState::MoveTo(const std::string& entry) {
    if (entry == "/..") {
        if (IsAllowedFolder(FBrowseDir))
            FBrowseDir.clear();
        else
            FBrowseDir = ParentFolder(FBrowseDir);
        return;
    }
    std::string dir = FBrowseDir;
    if (!dir.empty() && IsPathDelimiter(dir.back())) dir.pop_back();
    std::string tail = entry;
    std::replace(tail.begin(), tail.end(), '/', '\\');
    FBrowseDir = dir + tail;
}

bool TListState::IsAllowedFolder(const std::string& entry) const {
    return std::any_of(FTsFolders.begin(), FTsFolders.end(),
                       [&](const std::string& f) { return SameFolder(entry, f); });
}

// A position outside the allowed folders (climbed out, led out by a link,
// or left behind when the settings changed) is never listed: the browser
// returns to the top level. One that cannot be opened lists "/.." alone.
void TListState::ScanBrowseDir() {
    if (FBrowseDir.empty()) {
        FFileList = FTsFolders;
        return;
    }
    const TAllowedFolders allowed(FLister, FTsFolders);
    switch (allowed.PlaceOf(FBrowseDir)) {
    case TPlace::Inside:
        FFileList = ScanFolder(FLister, FBrowseDir, FCompare, allowed);
        break;
    case TPlace::Unreachable:
        FFileList = {"/.."};
        break;
    case TPlace::Outside:
        FBrowseDir.clear();
        FFileList = FTsFolders;
        break;
    }
}

int32_t TListState::ChannelPositionOfRow(int32_t row) {
    std::lock_guard<std::mutex> lock(FListLock);
    if (row < 0 || row >= static_cast<int32_t>(FChannelMap.size()))
        throw EQuorvaneError(OutsideText("Channel row", row, FChannelMap.size()));
    return FChannelMap[row];
}

std::string TListState::FilePathOfRow(int32_t index) {
    std::lock_guard<std::mutex> lock(FListLock);
    if (index < 0 || index >= static_cast<int32_t>(FFileList.size()))
        throw EQuorvaneError(OutsideText("File index", index, FFileList.size()));
    const std::string& entry = FFileList[index];
    const std::string path = JoinPath(FBrowseDir, entry);
    // A file is checked again: it may have become a link since it was listed.
    const bool file = !FBrowseDir.empty() && entry.compare(0, 1, "/") != 0;
    if (file && TAllowedFolders(FLister, FTsFolders).PlaceOf(path) == TPlace::Outside)
        throw EQuorvaneError("\"" + path + "\" lies outside the allowed folders");
    return path;
}

std::vector<int32_t> TListState::ChannelMap() {
    std::lock_guard<std::mutex> lock(FListLock);
    return FChannelMap;
}

TStringList TListState::FileList() {
    std::lock_guard<std::mutex> lock(FListLock);
    return FFileList;
}

std::string TListState::BrowseDir() {
    std::lock_guard<std::mutex> lock(FListLock);
    return FBrowseDir;
}

} // namespace qv
