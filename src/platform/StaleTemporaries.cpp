/*
 * Removes temporary files that WriteFileAtomic left beside a file. It lists the file's folder and
 * keeps entries named "<name>.<digits>.tmp" whose digits fit a 32-bit process id. It deletes one
 * only when that process is gone or runs another program.
 */
#include <cctype>
#include <vector>

#include "base/Path.h"
#include "base/StrUtil.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"
#include "platform/Process.h"

namespace qv {

namespace {

// The process id in "<name>.<pid>.tmp", the name WriteFileAtomic gives its
// temporary file; false for any other name.
bool TemporaryOf(const std::string& entry, const std::string& name, uint32_t& pid) {
    const std::string suffix = ".tmp";
    // The entry must be longer than the name, the dot and the suffix together, so at least one
    // digit lies between them: for "a.ini", "a.ini.tmp" is rejected and "a.ini.42.tmp" gives pid
    // 42.
    if (entry.size() <= name.size() + 1 + suffix.size() ||
        !SameText(entry.substr(0, name.size()), name) || entry[name.size()] != '.' ||
        !SameText(entry.substr(entry.size() - suffix.size()), suffix))
        return false;
    const std::string digits =
        entry.substr(name.size() + 1, entry.size() - name.size() - 1 - suffix.size());
    // Ten digits at most keep the value within 64 bits; the check below then rejects ids above 32
    // bits.
    if (digits.size() > 10) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    pid = static_cast<uint32_t>(value);
    return true;
}

} // namespace

void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = ExtractFileDir(path), name = ExtractFileName(path);
    std::vector<TDirEntry> entries;
    TSystemDirectoryLister lister;
    if (!lister.List(folder, "*", entries)) return;
    for (const TDirEntry& entry : entries) {
        uint32_t pid = 0;
        if ((entry.Attributes & FILE_ATTR_DIRECTORY) || !TemporaryOf(entry.Name, name, pid))
            continue;
        // A live process of this program may be saving right now.
        const TProcessKind kind = ProcessKindOf(pid);
        if (kind == TProcessKind::Gone || kind == TProcessKind::OtherProgram)
            DeleteFileAt(JoinPath(folder, entry.Name));
    }
}

} // namespace qv
