/*
 * Implements the file functions natively with POSIX calls, on paths whose backslashes become
 * slashes. ReadFileBytesOnce compares the size and nanosecond modification time from before and
 * after the read, and refuses a file written within FileSettleMs, so ReadFileBytes can retry.
 * WriteFileAtomic writes "<path>.<pid>.tmp", syncs it and renames it over the target; that is the
 * name RemoveStaleTemporaries looks for.
 */
#include "platform/File.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Errors.h"
#include "platform/posix/OsPath.h"
#include "base/Path.h"

namespace qv {

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

// Loops because write may take only part of the buffer; an interrupted call is retried, and any
// other error ends with false.
bool WriteAll(int fd, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(OsPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(OsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Modified less than FileSettleMs ago (a time ahead of the clock is not).
bool RecentlyWritten(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The age in nanoseconds: a file stamped 30 ms ago gives 30000000, under the 100000000 limit,
    // so it counts as recent.
    const int64_t ageNs = (int64_t(now.tv_sec) - int64_t(st.st_mtim.tv_sec)) * 1000000000 +
                          (int64_t(now.tv_nsec) - int64_t(st.st_mtim.tv_nsec));
    return ageNs >= 0 && ageNs < FileSettleMs * 1000000;
}

} // namespace

bool ReadFileBytesOnce(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
    const int fd = ::open(OsPath(path).c_str(), O_RDONLY);
    if (fd < 0) throw EOpenError("Cannot open file \"" + path + "\". " + ErrnoText());
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } closer{fd};
    struct stat before, after;
    if (::fstat(fd, &before) != 0)
        throw EReadError("Cannot read file \"" + path + "\". " + ErrnoText());
    const uint64_t size = uint64_t(before.st_size);
    // The size limit is checked before any buffer is reserved.
    if (size > maxBytes) throw EReadError(FileTooLargeText(path, size, maxBytes));
    // A write sets the time as it starts: one still under way shows as recent.
    if (RecentlyWritten(before)) return false;
    bytes.clear();
    bytes.reserve(size_t(size));
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError("Cannot read file \"" + path + "\". " + ErrnoText());
        if (n == 0) break;
        // A file that grew past what it was is changing: read it again.
        if (bytes.size() + size_t(n) > size) return false;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // Equal stamps and a byte count equal to the starting size together show the file was neither
    // rewritten nor shortened during the read.
    return ::fstat(fd, &after) == 0 && SameStamp(before, after) && bytes.size() == size;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const std::string target = OsPath(path);
    const std::string temp = target + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw EOpenError("Cannot create file \"" + path + "\". " + ErrnoText());
    // fsync puts the data on disk before the rename makes the name point to it.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // errno is taken before close, which could overwrite it.
    std::string why = ErrnoText();
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, why = ErrnoText();
    if (!ok) {
        ::unlink(temp.c_str());
        throw EOpenError("Cannot write file \"" + path + "\". " + why);
    }
}

bool DeleteFileAt(const std::string& path) {
    return ::unlink(OsPath(path).c_str()) == 0;
}

std::string ProgramPath() {
    char buf[PATH_MAX];
    // readlink adds no terminating null, so exactly n bytes are taken; any failure gives an empty
    // path.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
    std::string path = ProgramPath();
    // Returns "." when the program's path is unknown.
    return path.empty() ? "." : ExtractFileDir(path);
}

} // namespace qv
