// What the phone was last served: the channel map of the last channel list
// and the file browser's position. One state for every phone; FListLock
// keeps the list replies, the EPG lookups and the select paths apart.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/CommaList.h"
#include "catalogue/LocalTime.h"
#include "host/lists/ChannelGuide.h"
#include "host/lists/ListReplies.h"
#include "platform/TextCompare.h"

namespace qv {

class TBonDriverManager;
class TEPGInfoManager;
class IDirectoryLister;

class TListState : public IListReplies, public IChannelGuide {
  public:
    // `compare` orders the file names of a listing (the user locale's order);
    // `clock` gives the time at which the programmes of a channel list are taken.
    TListState(TBonDriverManager& catalogue, IDirectoryLister& lister,
               TTextCompare compare = CompareTextUserLocale, IClock& clock = SystemClock());

    // Set by StartServers/StopServers (null when EPG is not configured).
    void SetEpgManager(TEPGInfoManager* epg);
    // StartServers: the allowed folders; FFileList becomes a copy of them.
    void SetTsFolders(const TStringList& folders);

    // "/GetChannelList": the reply body (UTF-8) for a kind; refills FChannelMap.
    // Rows are separated by form feeds; with EPG a row is the name, "<br>" and
    // the programme text, and channels without programme text get no row.
    // A failed rebuild of the guide throws once (see RefreshGuide).
    std::string GetChannelListText(int32_t kind) override;
    // "/GetFileList": moves the browse position by the command (an entry's
    // index, -1 to re-read, -2 for the top level) and returns the body (UTF-8).
    // Browsing never leaves the allowed folders.
    std::string GetFileListText(int32_t command) override;

    std::vector<TChannelRow> ChannelRows(int32_t kind) override;
    TProgrammePair Programmes(int32_t serviceId, int32_t networkId, int32_t transportStreamId,
                              bool hideFreeCA) override;

    // For the select paths: the catalogue position of row `row` of the last
    // channel reply. Throws EQuorvaneError when the row is outside the map.
    int32_t ChannelPositionOfRow(int32_t row) override;
    // The full path of entry `index` of the last file listing (FBrowseDir,
    // a backslash, the entry). Throws EQuorvaneError when outside the list,
    // or when the entry now leads outside the allowed folders.
    std::string FilePathOfRow(int32_t index) override;

    // Copies of the state, for the settings window and tests.
    std::vector<int32_t> ChannelMap();
    TStringList FileList();
    std::string BrowseDir();

  private:
    bool RefreshGuide(); // FListLock held; true when there is a guide to show
    // FListLock held: the rows of the kind; withGuide tells whether they carry programmes.
    std::vector<TChannelRow> ListedRows(int32_t kind, bool& withGuide);
    void ScanBrowseDir(); // FListLock held
    void MoveTo(const std::string& entry);
    bool IsAllowedFolder(const std::string& entry) const;

    std::mutex FListLock;
    TBonDriverManager& FCatalogue;
    IDirectoryLister& FLister;
    TTextCompare FCompare;
    IClock& FClock;
    TEPGInfoManager* FEpgManager = nullptr;
    std::vector<int32_t> FChannelMap;
    TStringList FTsFolders;
    TStringList FFileList;
    std::string FBrowseDir;
};

} // namespace qv
