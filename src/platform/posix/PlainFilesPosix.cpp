/*
 * Implements the program's own file store natively. The open and stat calls refuse or report links
 * instead of following them. The results are checked to be regular files or folders before they
 * are used.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/PlainFiles.h"
#include "platform/posix/OsPath.h"

namespace qv {

namespace {

// Closes its descriptor when it goes out of scope.
struct TFd {
    int Fd;
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
};

int64_t WriteTimeOf(const struct stat& st) {
    // Nanoseconds since the epoch, used only for comparing files.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

bool MakePlainFolder(const std::string& path) {
    const std::string p = OsPath(path);
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
        // Any error other than a missing entry answers false, as does a failed mkdir; after
        // creating it, the folder is checked again with lstat.
        if (errno != ENOENT || ::mkdir(p.c_str(), 0755) != 0) return false;
        if (::lstat(p.c_str(), &st) != 0) return false;
    }
    // A symbolic link reports as a link here, not as a folder, and so answers false.
    return S_ISDIR(st.st_mode);
}

bool ListPlainFiles(const std::string& folder, std::vector<TPlainFile>& files) {
    files.clear();
    const std::string dirPath = OsPath(folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return false;
    while (const dirent* d = ::readdir(dir)) {
        struct stat st;
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            files.push_back({d->d_name, uint64_t(st.st_size), WriteTimeOf(st)});
    }
    ::closedir(dir);
    return true;
}

bool ReadPlainFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. The checks below
    // use fstat on that descriptor, so they describe the very file being read.
    const TFd file{::open(OsPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat st;
    if (file.Fd < 0 || ::fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        uint64_t(st.st_size) > maxBytes)
        return false;
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.Fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // failed, or the file shrank meanwhile
        done += size_t(n);
    }
    return true;
}

bool ReplacePlainFile(const std::string& path, const void* data, size_t size) {
    static std::atomic<uint32_t> serial{0}; // two threads of one process never share a name
    const std::string target = OsPath(path);
    const std::string temp =
        target + "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
    bool ok;
    {
        // O_EXCL with O_NOFOLLOW makes the open fail on any existing file or link at the temporary
        // name, so only a new file is written.
        const TFd file{
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (file.Fd < 0) return false;
        auto* p = static_cast<const uint8_t*>(data);
        size_t left = size;
        ok = true;
        while (ok && left > 0) {
            const ssize_t n = ::write(file.Fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes also counts as a failure, which ends the loop instead of
            // repeating it forever.
            ok = n > 0;
            if (ok) p += n, left -= size_t(n);
        }
    }
    // rename() replaces a link at `path` itself, never what it points to.
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool TouchPlainFile(const std::string& path) {
    // Opening for writing needs write permission; futimens with null sets both the access and the
    // modification time to now.
    const TFd file{::open(OsPath(path).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat st;
    return file.Fd >= 0 && ::fstat(file.Fd, &st) == 0 && S_ISREG(st.st_mode) &&
           ::futimens(file.Fd, nullptr) == 0;
}

bool RemovePlainFile(const std::string& path) {
    // unlink() removes a link itself, never its target.
    return ::unlink(OsPath(path).c_str()) == 0;
}

} // namespace qv
