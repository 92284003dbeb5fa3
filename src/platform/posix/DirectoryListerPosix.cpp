/*
 * Lists folders and resolves paths natively through opendir, fstatat and realpath. A recursive
 * wildcard matcher checks names against Windows-style masks. Each entry's attributes come from the
 * stat of its link target, with the reparse point bit added when the entry itself is a symbolic
 * link.
 */
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "platform/DirectoryLister.h"

namespace qv {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// '*' and '?' wildcards, ASCII letter case ignored, like the Windows file system.
bool MatchMask(const char* name, const char* mask) {
    for (; *mask; ++mask, ++name) {
        if (*mask == '*') {
            // A '*' tries every remaining suffix of the name, the empty one included: "a.DAT"
            // against "*.dat" fails at "a.DAT" and matches at ".DAT".
            for (const char* rest = name;; ++rest) {
                if (MatchMask(rest, mask + 1)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name || (*mask != '?' && Lower(*mask) != Lower(*name))) return false;
    }
    return !*name;
}

uint32_t AttributesOf(const struct stat& st, const std::string& name) {
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTR_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        a |= FILE_ATTR_ARCHIVE;
    else
        a |= FILE_ATTR_DEVICE;
    // "." and ".." are not marked hidden; every other name starting with a dot is.
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTR_HIDDEN;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTR_READONLY;
    return a;
}

std::string OsPath(const std::string& path) {
    // An empty folder means the current one.
    std::string p = path.empty() ? "." : path;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

} // namespace

bool TSystemDirectoryLister::List(const std::string& folder, const std::string& mask,
                                  std::vector<TDirEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(OsPath(folder).c_str());
    if (!dir) return false;
    const std::string pattern = mask == "*.*" ? "*" : mask;
    while (const dirent* d = ::readdir(dir)) {
        if (!MatchMask(d->d_name, pattern.c_str())) continue;
        struct stat link, st;
        // The first stat does not follow links and only tells whether the entry is a link; the
        // second gives the attributes of what it points to.
        if (::fstatat(::dirfd(dir), d->d_name, &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(::dirfd(dir), d->d_name, &st, 0) != 0)
            continue; // vanished, or a dangling link
        uint32_t attributes = AttributesOf(st, d->d_name);
        if (S_ISLNK(link.st_mode)) attributes |= FILE_ATTR_REPARSE_POINT;
        entries.push_back({d->d_name, attributes});
    }
    ::closedir(dir);
    return true;
}

std::string TSystemDirectoryLister::ResolvePath(const std::string& path) {
    if (path.empty()) return {};
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(OsPath(path).c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace qv
