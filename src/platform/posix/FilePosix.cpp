#include "platform/File.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Errors.h"
#include "base/Path.h"

namespace qv {

namespace {

std::string OsPath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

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

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    FILE* f = std::fopen(OsPath(path).c_str(), "rb");
    if (!f) throw EOpenError("Cannot open file \"" + path + "\". " + ErrnoText());
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw EReadError("Cannot read file \"" + path + "\"");
    return bytes;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const std::string target = OsPath(path);
    const std::string temp = target + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw EOpenError("Cannot create file \"" + path + "\". " + ErrnoText());
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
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
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
    std::string path = ProgramPath();
    return path.empty() ? "." : ExtractFileDir(path);
}

} // namespace qv
