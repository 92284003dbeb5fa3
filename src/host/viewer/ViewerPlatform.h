// The operating system as the viewer bridge sees it: top-level windows,
// window messages, the shared block, the file drop and waiting for a
// process. Win32 implements it; tests put a fake viewer behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

using TWindow = uintptr_t; // a window handle; 0 for none

struct TTopWindow {
    TWindow Handle = 0;
    std::string ClassName; // UTF-8, as read into a 256-character buffer
    bool HasOwner = false;
    bool Visible = false;
    uint32_t ProcessId = 0;
};

// Waiting for one process to end.
class IProcessWait {
  public:
    virtual ~IProcessWait() = default;
    // Blocks until the process has ended (true) or Cancel was called (false).
    virtual bool Wait() = 0;
    // Ends a Wait from another thread; a later Wait returns false at once.
    virtual void Cancel() = 0;
};

// A process the host started itself: waited for like any other, and placed
// on the processors the user chose.
class ILaunchedProcess : public IProcessWait {
  public:
    virtual uint32_t ProcessId() const = 0;
    // The processors the process may run on; false when it cannot be read.
    virtual bool GetAffinityMask(uint64_t& mask) = 0;
    virtual bool SetAffinityMask(uint64_t mask) = 0;
};

class IViewerPlatform {
  public:
    virtual ~IViewerPlatform() = default;

    // The id of a registered window message; 0 on failure.
    virtual uint32_t RegisterMessage(const std::string& name) = 0;
    // The top-level windows in the system's order; visit returns false to stop.
    virtual void EnumTopLevelWindows(const std::function<bool(const TTopWindow&)>& visit) = 0;
    virtual bool WindowExists(TWindow window) = 0;
    // Sent synchronously; the result of the window's handler (0 when none answers).
    virtual intptr_t SendToWindow(TWindow window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam) = 0;
    // Posts WM_DROPFILES with the record in movable global memory, which then
    // belongs to the receiver. False when the post failed (the memory is freed).
    virtual bool PostDropFiles(TWindow window, const std::vector<uint8_t>& record) = 0;
    // Null when the process cannot be opened for waiting.
    virtual std::unique_ptr<IProcessWait> OpenProcessForWait(uint32_t processId) = 0;
    virtual void SleepMs(int ms) = 0;
    // Starts a command line (the program is taken from it) in currentDir
    // (empty: the host's own) with the host's own startup information. Null
    // when it could not be started; a platform that starts nothing keeps this.
    virtual std::unique_ptr<ILaunchedProcess> StartProcess(const std::string& commandLine,
                                                           const std::string& currentDir) {
        return nullptr;
    }
    // The mapped shared block of SharedBlockSize bytes; null when it could
    // not be created or mapped.
    virtual uint8_t* SharedBlock() = 0;
};

} // namespace qv
