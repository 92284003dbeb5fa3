// A folder no one may write to, the superuser included (the tests may run
// as root, whom permissions do not stop): the file system's immutable flag,
// or read-only permissions where that flag cannot be set. Linux only.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace qvtest {

inline bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Unwritable for the scope's length.
class TUnwritableFolder {
  public:
    explicit TUnwritableFolder(std::string path) : path_(std::move(path)) {
        if (!SetImmutable(path_, true)) ::chmod(path_.c_str(), 0555);
    }
    ~TUnwritableFolder() {
        SetImmutable(path_, false);
        ::chmod(path_.c_str(), 0755);
    }
    TUnwritableFolder(const TUnwritableFolder&) = delete;
    TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;

  private:
    std::string path_;
};

} // namespace qvtest
