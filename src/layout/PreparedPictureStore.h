// Pictures prepared for the layout stream, kept on disk between runs of the
// program: the phone opens its remote right after the PC starts, when the
// memory cache (PreparedPictureCache.h) is still empty, and preparing forty
// pictures takes far longer than reading them back.
//
// One file per picture in a folder of the program's own, named after the
// picture's key, holding the whole key, the version of the preparation that
// made it, the PNG's length and a checksum: a cut, damaged or foreign file,
// or one made by an older preparation, is never served, and is removed.
// Every byte read back is treated as hostile; no link is ever followed.
// The folder is bounded, least recently used files removed first. The store
// only ever saves time: when it cannot be read or written (a read-only
// folder, a full disk) the pictures are prepared as without it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "layout/PreparedPictureCache.h"

namespace qv {

// The store's folder beside the program's settings file: "cache".
std::string PictureStoreFolderBeside(const std::string& settingsPath);

class TPreparedPictureStore {
  public:
    static constexpr uint64_t DefaultMaxBytes = uint64_t(64) << 20;
    // A prepared picture larger than this is neither written nor read.
    static constexpr uint64_t MaxPictureBytes = uint64_t(8) << 20;

    // `version` names the preparation: files of another version are stale.
    TPreparedPictureStore(std::string folder, uint32_t version,
                          uint64_t maxBytes = DefaultMaxBytes);
    TPreparedPictureStore(const TPreparedPictureStore&) = delete;
    TPreparedPictureStore& operator=(const TPreparedPictureStore&) = delete;

    // The prepared picture of `key`, marked as just used; false when there
    // is none that is sound (an unsound file is removed).
    bool Find(const TPictureKey& key, std::vector<uint8_t>& png);
    // Saves the picture, replacing the file atomically; false when it could not.
    bool Store(const TPictureKey& key, const std::vector<uint8_t>& png);
    // Removes the least recently used files until the folder is within its bound.
    void Trim();

    const std::string& Folder() const { return FFolder; }
    std::string PathOf(const TPictureKey& key) const;

    // The file's bytes for `png` under `key` made by preparation `version`
    // (for the tests, which make old and damaged ones).
    static std::vector<uint8_t> EntryBytes(const TPictureKey& key, uint32_t version,
                                           const std::vector<uint8_t>& png);

  private:
    bool FolderReady();

    const std::string FFolder;
    const uint32_t FVersion;
    const uint64_t FMaxBytes;
    std::mutex FLock;     // guards the folder's creation only
    int FFolderState = 0; // 0 not tried, 1 usable, -1 not usable (a link, or not made)
};

} // namespace qv
