#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/AlignedAlloc.h"
#include "base/Path.h"
#include "imaging/Imgrw.h"
#include "imaging/ResizeKernels.h"
#include "imglib/CodecApi.h"
#include "platform/DynamicLibrary.h"
#include "platform/UserMessages.h"

namespace qv {

#ifdef _WIN32
const char* const kImageLibraryFileName = "imglib.dll";
#else
const char* const kImageLibraryFileName = "libimglib.so";
#endif

namespace {

const char* const kProcNames[] = {
    "read_png",
    "read_jpeg",
    "read_wic",
    "read_wic_info",
    "write_png",
    "set_callback",
    "GetGrayResizeInfo",
    "GetRGBResizeInfo",
    "GetRGBAResizeInfo",
    "GetLinearGrayResizeInfo",
    "GetLinearRGBResizeInfo",
    "GetLinearRGBAResizeInfo",
};
constexpr size_t kProcCount = sizeof kProcNames / sizeof kProcNames[0];
constexpr size_t kMaxMessages = 256;

// Process-wide bridge state. The holds let two owners (the editor and a
// layout request) use the library at once; the last one to let go frees it.
struct TBridge {
    std::mutex lock; // load, unload and the function table
    TDynamicLibrary library;
    int holds = 0;
    bool keep = false; // KeepImageLibraryLoaded
    void* procs[kProcCount] = {};

    std::mutex logLock; // the log callback may come from any thread
    std::deque<std::string> messages;
};

TBridge& Bridge() {
    static TBridge* bridge = new TBridge; // outlives every owner, even at exit
    return *bridge;
}

void LogCallback(const char* where, const char* what) {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.logLock);
    b.messages.push_back(std::string(where ? where : "") + ": " + (what ? what : ""));
    if (b.messages.size() > kMaxMessages) b.messages.pop_front();
}

void* AllocCallback(size_t size, size_t alignment) {
    return AlignedAlloc(size, alignment);
}

int32_t ReleaseCallback(void* block) {
    if (!block) return -1;
    AlignedFree(block);
    return 0;
}

size_t WriteCallback(void* stream, const void* data, size_t size) {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(stream);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return size;
}

void* ProcLocked(TBridge& b, const char* name) {
    for (size_t i = 0; i < kProcCount; ++i)
        if (std::strcmp(kProcNames[i], name) == 0) return b.procs[i];
    return nullptr;
}

// Under the bridge lock.
bool LoadLocked(TBridge& b, const std::string& programDir, IUserMessages& messages) {
    if (b.library.Loaded()) return true;
    if (!b.library.Load(JoinPath(programDir, kImageLibraryFileName))) {
        messages.ShowWarning("LoadLibrary Error", b.library.LoadError());
        return false;
    }
    for (size_t i = 0; i < kProcCount; ++i)
        b.procs[i] = b.library.Symbol(kProcNames[i]);
    if (auto setCallback = reinterpret_cast<TSetCallbackProc>(ProcLocked(b, "set_callback")))
        setCallback(LogCallback, AllocCallback, ReleaseCallback, WriteCallback);
    // The resizer finds the kernels through these, not through the bridge's
    // lookup (which takes the bridge lock).
    BindResizeKernels(b.library);
    return true;
}

void UnloadLocked(TBridge& b) {
    UnbindResizeKernels();
    b.library.Unload();
    std::fill(std::begin(b.procs), std::end(b.procs), nullptr);
}

} // namespace

bool LoadImageLibrary(const std::string& programDir, IUserMessages& messages) {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.lock);
    ++b.holds;
    // The warning box waits for the user; other owners wait for the outcome.
    return LoadLocked(b, programDir, messages);
}

void UnloadImageLibrary() {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.holds == 0 || --b.holds > 0 || b.keep) return;
    UnloadLocked(b);
}

void KeepImageLibraryLoaded(bool keep) {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.lock);
    b.keep = keep;
    if (!keep && b.holds == 0) UnloadLocked(b);
}

bool ImageLibraryLoaded() {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.library.Loaded();
}

void* ImageLibraryProc(const char* name) {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.lock);
    return ProcLocked(b, name);
}

std::vector<std::string> ImageLibraryMessages() {
    TBridge& b = Bridge();
    std::lock_guard<std::mutex> guard(b.logLock);
    return {b.messages.begin(), b.messages.end()};
}

} // namespace qv
