// What the phone was last served: the channel map of the last channel list
// and the file browser's position. One state for every phone; FListLock
// keeps the list replies, the EPG lookups and the select paths apart.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/CommaList.h"

namespace qv {

class TBonDriverManager;
class TEPGInfoManager;
class IDirectoryLister;

class TListState {
  public:
    TListState(TBonDriverManager& catalogue, IDirectoryLister& lister);

    // Set by StartServers/StopServers (null when EPG is not configured).
    void SetEpgManager(TEPGInfoManager* epg);
    // StartServers: the allowed folders; FFileList becomes a copy of them.
    void SetTsFolders(const TStringList& folders);

    // "/GetChannelList": the reply body (UTF-8) for a kind; refills FChannelMap.
    std::string GetChannelListText(int32_t kind);
    // "/GetFileList": moves the browse position by the command and returns the body (UTF-8).
    std::string GetFileListText(int32_t command);

    // For the select paths: the catalogue position of row `row` of the last
    // channel reply. Throws EQuorvaneError when the row is outside the map.
    int32_t ChannelPositionOfRow(int32_t row);
    // The full path of entry `index` of the last file listing (FBrowseDir,
    // a backslash, the entry). Throws EQuorvaneError when outside the list.
    std::string FilePathOfRow(int32_t index);

  private:
    void ScanBrowseDir(); // FListLock held

    std::mutex FListLock;
    TBonDriverManager& FCatalogue;
    IDirectoryLister& FLister;
    TEPGInfoManager* FEpgManager = nullptr;
    std::vector<int32_t> FChannelMap;
    TStringList FTsFolders;
    TStringList FFileList;
    std::string FBrowseDir;
};

} // namespace qv
