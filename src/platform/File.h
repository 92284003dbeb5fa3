// Files as the portable core sees them: UTF-8 paths with Windows separators.
// Native builds accept '\' as a separator too, so tests can use one spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

bool FileExists(const std::string& path);      // an existing file, not a folder
bool DirectoryExists(const std::string& path); // an existing folder

// How long after its last modification a file counts as still being written.
constexpr int64_t FileSettleMs = 100;

// The largest file ReadFileBytes reads unless told otherwise.
constexpr uint64_t MaxReadFileBytes = uint64_t(256) << 20;

// The whole file. It is opened with read, write and delete sharing, so a
// save that replaces it never fails because it is being read. Throws
// EOpenError when it cannot be opened, EReadError when reading fails, when
// the file is larger than `maxBytes` (known before anything is read), or
// when it keeps changing while it is read: its size and modification time
// are compared before and after, and a read that saw them change, or that
// found the file modified less than FileSettleMs ago as it began (a program
// that rewrites it in place may be between two of its writes, or inside one:
// a write sets the time as it starts), is done again, a few times.
std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes = MaxReadFileBytes);

// One read of the file as above (platform part). False, with `bytes`
// undefined, when the file's size or modification time changed meanwhile,
// or when it had been modified less than FileSettleMs before.
bool ReadFileBytesOnce(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// The message of a file larger than `maxBytes`.
std::string FileTooLargeText(const std::string& path, uint64_t size, uint64_t maxBytes);

// Replaces the file as a whole: the bytes go to a temporary file beside it,
// which is flushed to disk and then moved over the old one, so a crash never
// leaves a half-written file. A move refused because another program has
// the file open without delete sharing is tried again for about two
// seconds. Throws EOpenError on failure (the old file stays as it was).
void WriteFileAtomic(const std::string& path, const void* data, size_t size);

// A process killed between writing the temporary file "<path>.<pid>.tmp"
// and moving it leaves it behind. Removes those of `path` whose process has
// ended or runs another program; one of a live process of this program may
// be a save in progress and stays. Failures are ignored.
void RemoveStaleTemporaries(const std::string& path);

bool DeleteFileAt(const std::string& path);

// The full path of the running program's file.
std::string ProgramPath();
// The folder of the running program (without a trailing separator).
std::string ProgramDir();

} // namespace qv
