// Files of a folder the program keeps for itself (the store of prepared
// pictures), used without ever following a link: a symbolic link, junction
// or other reparse point, at the folder or at a file, is treated as absent,
// so a link planted there can neither show the program another file's bytes
// nor make it write or delete elsewhere. Nothing here throws; a failure is
// reported by the return value only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Whether `path` is a folder itself, not a link to one; when it is missing,
// creates it (its parent must exist) and answers whether that worked.
bool MakePlainFolder(const std::string& path);

struct TPlainFile {
    std::string Name;      // without the folder
    uint64_t Size = 0;     // bytes
    int64_t WriteTime = 0; // last written or touched, in the system's units (only compared)
};
// The plain files of `folder` (no folders, links or devices); false when it
// cannot be listed.
bool ListPlainFiles(const std::string& folder, std::vector<TPlainFile>& files);

// The whole file when it is a plain file of at most `maxBytes` bytes (its
// size checked before anything is allocated); false otherwise.
bool ReadPlainFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// Writes a new temporary file beside `path` (created exclusively, never
// through a link) and moves it over `path`; false, with nothing left
// behind, when any step fails. Not flushed to disk: the bytes are a copy
// the program can make again.
bool ReplacePlainFile(const std::string& path, const void* data, size_t size);

// Marks the file as just used (its write time becomes now).
bool TouchPlainFile(const std::string& path);

// Removes the plain file (never a link's target); false when it could not.
bool RemovePlainFile(const std::string& path);

} // namespace qv
