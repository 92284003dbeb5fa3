#include <chrono>
#include <thread>

#include "base/Errors.h"
#include "platform/File.h"

namespace qv {

namespace {

// A program that rewrites the file in place is usually done within
// milliseconds; one that is still at it after this many reads keeps the
// reader from ever seeing a whole file.
constexpr int ReadAttempts = 5;

} // namespace

std::string FileTooLargeText(const std::string& path, uint64_t size, uint64_t maxBytes) {
    return "The file \"" + path + "\" is " + std::to_string(size) + " bytes; files of more than " +
           std::to_string(maxBytes) + " bytes are not read";
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes) {
    std::vector<uint8_t> bytes;
    for (int attempt = 1; attempt <= ReadAttempts; ++attempt) {
        if (ReadFileBytesOnce(path, maxBytes, bytes)) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
    throw EReadError("The file \"" + path + "\" changed while it was read, " +
                     std::to_string(ReadAttempts) +
                     " times: another program is writing it in place");
}

} // namespace qv
