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

// The whole file. Throws EOpenError when it cannot be opened, EReadError
// when reading fails.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Replaces the file as a whole: the bytes go to a temporary file beside it,
// which is flushed to disk and then moved over the old one, so a crash never
// leaves a half-written file. Throws EOpenError on failure (the old file
// stays as it was).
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
