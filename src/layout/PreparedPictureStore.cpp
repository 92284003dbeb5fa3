#include "layout/PreparedPictureStore.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/ByteStream.h"
#include "base/Path.h"
#include "platform/PlainFiles.h"

namespace qv {

namespace {

// A file: magic, version, the key, the PNG's length, the checksum (all
// little-endian), then the PNG.
constexpr char kMagic[4] = {'Q', 'V', 'P', 'P'};
constexpr size_t kKeyBytes = 8 + 8 + 8 + 4 + 4 + 4;
constexpr size_t kHeadBytes = 4 + 4 + kKeyBytes + 4 + 8;
constexpr size_t kChecksumAt = kHeadBytes - 8;
constexpr const char* kExtension = ".pic";

// Covers the head before the checksum and the PNG, so that a changed byte
// anywhere in the file is found.
uint64_t Checksum(const uint8_t* head, const uint8_t* png, size_t pngBytes) {
    const uint64_t h = MixHash64(head, kChecksumAt);
    return (h * 0x9e3779b97f4a7c15ull) ^ MixHash64(png, pngBytes);
}

void PutKey(TByteWriter& out, const TPictureKey& key) {
    out.U64LE(key.Hash);
    out.U64LE(key.Check);
    out.U64LE(key.Length);
    out.U32LE(uint32_t(key.Size));
    out.U32LE(uint32_t(key.Width));
    out.U32LE(key.ButtonHeightBits);
}

TPictureKey TakeKey(TByteReader& in) {
    TPictureKey key;
    key.Hash = in.U64LE();
    key.Check = in.U64LE();
    key.Length = in.U64LE();
    key.Size = int32_t(in.U32LE());
    key.Width = int32_t(in.U32LE());
    key.ButtonHeightBits = in.U32LE();
    return key;
}

// The PNG of a sound file of `key` and `version`; false for anything else.
bool TakePicture(const std::vector<uint8_t>& file, const TPictureKey& key, uint32_t version,
                 std::vector<uint8_t>& png) {
    if (file.size() < kHeadBytes || std::memcmp(file.data(), kMagic, 4) != 0) return false;
    TByteReader in(file.data(), kHeadBytes);
    in.Skip(4);
    if (in.U32LE() != version || !(TakeKey(in) == key)) return false;
    const uint32_t length = in.U32LE();
    const uint64_t checksum = in.U64LE();
    if (length != file.size() - kHeadBytes) return false;
    const uint8_t* bytes = file.data() + kHeadBytes;
    if (Checksum(file.data(), bytes, length) != checksum) return false;
    png.assign(bytes, bytes + length);
    return true;
}

} // namespace

std::string PictureStoreFolderBeside(const std::string& settingsPath) {
    return JoinPath(ExtractFileDir(settingsPath), "cache");
}

TPreparedPictureStore::TPreparedPictureStore(std::string folder, uint32_t version,
                                             uint64_t maxBytes)
    : FFolder(std::move(folder)), FVersion(version), FMaxBytes(maxBytes) {}

std::string TPreparedPictureStore::PathOf(const TPictureKey& key) const {
    // The name need not be unique: the file holds the whole key.
    const uint64_t settings =
        (uint64_t(uint32_t(key.Size)) << 32 | uint32_t(key.Width)) * 0x9e3779b97f4a7c15ull ^
        key.ButtonHeightBits ^ key.Length;
    char name[40];
    std::snprintf(name, sizeof name, "%016" PRIx64 "%016" PRIx64, key.Hash, key.Check ^ settings);
    return JoinPath(FFolder, std::string(name) + kExtension);
}

std::vector<uint8_t> TPreparedPictureStore::EntryBytes(const TPictureKey& key, uint32_t version,
                                                       const std::vector<uint8_t>& png) {
    TByteWriter out;
    out.Bytes(kMagic, 4);
    out.U32LE(version);
    PutKey(out, key);
    out.U32LE(uint32_t(png.size()));
    const uint64_t checksum = Checksum(out.Data().data(), png.data(), png.size());
    out.U64LE(checksum);
    out.Bytes(png.data(), png.size());
    return std::move(out.Data());
}

bool TPreparedPictureStore::FolderReady() {
    std::lock_guard<std::mutex> lock(FLock);
    if (FFolderState == 0) FFolderState = MakePlainFolder(FFolder) ? 1 : -1;
    return FFolderState > 0;
}

bool TPreparedPictureStore::Find(const TPictureKey& key, std::vector<uint8_t>& png) {
    if (!FolderReady()) return false;
    const std::string path = PathOf(key);
    std::vector<uint8_t> file;
    // The length is checked before the file is read into memory.
    const bool read = ReadPlainFile(path, kHeadBytes + MaxPictureBytes, file);
    if (read && TakePicture(file, key, FVersion, png)) {
        TouchPlainFile(path); // least recently used goes first; fails harmlessly when read-only
        return true;
    }
    // Missing, cut, damaged, foreign, stale, too large or a link: never
    // served, and removed (a link itself, not its target) for a sound one.
    RemovePlainFile(path);
    return false;
}

bool TPreparedPictureStore::Store(const TPictureKey& key, const std::vector<uint8_t>& png) {
    if (png.size() > MaxPictureBytes || !FolderReady()) return false;
    const std::vector<uint8_t> file = EntryBytes(key, FVersion, png);
    return ReplacePlainFile(PathOf(key), file.data(), file.size());
}

void TPreparedPictureStore::Trim() {
    std::vector<TPlainFile> files;
    if (!FolderReady() || !ListPlainFiles(FFolder, files)) return;
    // Every plain file counts, so that temporary files a crash left behind
    // are bounded too (they are the oldest, and go first).
    uint64_t total = 0;
    for (const TPlainFile& f : files)
        total += f.Size;
    std::sort(files.begin(), files.end(),
              [](const TPlainFile& a, const TPlainFile& b) { return a.WriteTime < b.WriteTime; });
    for (const TPlainFile& f : files) {
        if (total <= FMaxBytes) break;
        if (RemovePlainFile(JoinPath(FFolder, f.Name))) total -= f.Size;
    }
}

} // namespace qv
