// Listing a folder the way Windows does: every entry's name with its file
// attributes, in the order the file system yields them, and where a path
// really leads once its links are followed. The file browser and the EPG
// reader see folders only through this interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Windows file attribute bits (the values of FILE_ATTRIBUTE_*).
enum : uint32_t {
    FILE_ATTR_READONLY = 0x01,
    FILE_ATTR_HIDDEN = 0x02,
    FILE_ATTR_SYSTEM = 0x04,
    FILE_ATTR_DIRECTORY = 0x10,
    FILE_ATTR_ARCHIVE = 0x20,
    FILE_ATTR_DEVICE = 0x40,
    FILE_ATTR_NORMAL = 0x80,
    FILE_ATTR_REPARSE_POINT = 0x400, // a symbolic link or junction, among others
};

struct TDirEntry {
    std::string Name; // UTF-8, without the folder
    uint32_t Attributes = 0;
};

class IDirectoryLister {
  public:
    virtual ~IDirectoryLister() = default;
    // The entries of `folder` whose names match `mask` ("*", "*.*", "*.dat";
    // letter case ignored, "*.*" matches every name), hidden and system
    // entries included, "." and ".." as the system reports them. Returns false
    // when the folder cannot be listed (missing, no access); a folder without
    // matching entries gives true and an empty list.
    virtual bool List(const std::string& folder, const std::string& mask,
                      std::vector<TDirEntry>& entries) = 0;
    // The place the file system reaches at `path`, with every symbolic link,
    // junction and ".." on the way followed, spelled as the system spells it.
    // Empty when nothing can be opened there.
    virtual std::string ResolvePath(const std::string& path) = 0;
};

// FindFirstFileExW and the final path of the opened handle on Windows;
// opendir/stat and realpath natively (a name beginning with "." counts as
// hidden, character and block devices, fifos and sockets as devices, a
// symbolic link as a reparse point of the kind of its target).
class TSystemDirectoryLister : public IDirectoryLister {
  public:
    bool List(const std::string& folder, const std::string& mask,
              std::vector<TDirEntry>& entries) override;
    std::string ResolvePath(const std::string& path) override;
};

} // namespace qv
