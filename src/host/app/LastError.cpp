/*
 * One failure text for the whole process behind one mutex; each call takes the lock, so a reader
 * always gets a whole copy.
 */
#include "host/app/LastError.h"

#include <mutex>

namespace qv {

namespace {

std::mutex LastErrorLock;
std::optional<std::string> LastErrorText;

} // namespace

void RecordLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(LastErrorLock);
    LastErrorText = text;
}

void ClearLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(LastErrorLock);
    // An empty optional never equals a string, so clearing while nothing is recorded does nothing.
    if (LastErrorText == text) LastErrorText.reset();
}

std::optional<std::string> LastError() {
    std::lock_guard<std::mutex> lock(LastErrorLock);
    return LastErrorText;
}

} // namespace qv
