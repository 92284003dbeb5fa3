/*
 * Carries out the viewer platform's requests with Win32 calls: a named shared memory block,
 * registered window messages, a walk over the top-level windows, sending and posting to a window,
 * and waiting for a process with a way to stop the wait. Windows travel as TWindow and are cast
 * back to HWND at each call.
 */
#include "host/win32/ViewerPlatformWin32.h"

#include <cstring>

#include "base/TextConv.h"

namespace qv {

namespace {

HWND Hwnd(TWindow w) {
    return reinterpret_cast<HWND>(w);
}

// Owns both handles from OpenProcessForWait and closes them when destroyed.
class TProcessWait : public IProcessWait {
  public:
    TProcessWait(HANDLE process, HANDLE cancel) : FProcess(process), FCancel(cancel) {}
    ~TProcessWait() override {
        CloseHandle(FProcess);
        CloseHandle(FCancel);
    }
    bool Wait() override {
        HANDLE handles[2] = {FProcess, FCancel};
        // True only when the process ends; a set cancel event or a failed wait gives false.
        return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
    }
    // The event is manual-reset, so once cancelled every later Wait returns false at once.
    void Cancel() override { SetEvent(FCancel); }

  private:
    HANDLE FProcess;
    HANDLE FCancel;
};

struct TEnumContext {
    const std::function<bool(const TTopWindow&)>* Visit;
};

BOOL CALLBACK EnumProc(HWND hwnd, LPARAM lParam) {
    auto& context = *reinterpret_cast<TEnumContext*>(lParam);
    wchar_t className[256];
    // A failed lookup returns 0 and gives an empty class name.
    int n = GetClassNameW(hwnd, className, 256);
    TTopWindow w;
    w.Handle = reinterpret_cast<TWindow>(hwnd);
    w.ClassName = Narrow(std::wstring_view(className, n > 0 ? n : 0));
    w.HasOwner = GetWindow(hwnd, GW_OWNER) != nullptr;
    w.Visible = IsWindowVisible(hwnd) != 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    w.ProcessId = pid;
    // The visitor returning false stops the enumeration.
    return (*context.Visit)(w) ? TRUE : FALSE;
}

} // namespace

TWin32ViewerPlatform::TWin32ViewerPlatform(const std::string& blockName) {
    // Backed by the paging file; when another process already made a block of this name, the
    // existing block is opened.
    FSharedMap = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    static_cast<DWORD>(SharedBlockSize), Widen(blockName).c_str());
    if (FSharedMap)
        FSharedView = static_cast<uint8_t*>(
            MapViewOfFile(FSharedMap, FILE_MAP_ALL_ACCESS, 0, 0, SharedBlockSize));
}

TWin32ViewerPlatform::~TWin32ViewerPlatform() {
    if (FSharedView) UnmapViewOfFile(FSharedView);
    if (FSharedMap) CloseHandle(FSharedMap);
}

uint32_t TWin32ViewerPlatform::RegisterMessage(const std::string& name) {
    return RegisterWindowMessageW(Widen(name).c_str());
}

void TWin32ViewerPlatform::EnumTopLevelWindows(
    const std::function<bool(const TTopWindow&)>& visit) {
    TEnumContext context{&visit};
    EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&context));
}

bool TWin32ViewerPlatform::WindowExists(TWindow window) {
    return IsWindow(Hwnd(window)) != 0;
}

intptr_t TWin32ViewerPlatform::SendToWindow(TWindow window, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam) {
    return SendMessageW(Hwnd(window), message, wParam, lParam);
}

// On a successful post the memory handle goes to the receiving window; only a failed post frees it
// here.
bool TWin32ViewerPlatform::PostDropFiles(TWindow window, const std::vector<uint8_t>& record) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, record.size());
    if (!memory) return false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, record.data(), record.size());
        GlobalUnlock(memory);
    }
    if (PostMessageW(Hwnd(window), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) return true;
    GlobalFree(memory);
    return false;
}

std::unique_ptr<IProcessWait> TWin32ViewerPlatform::OpenProcessForWait(uint32_t processId) {
    // SYNCHRONIZE access is all the wait needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return nullptr;
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!cancel) {
        CloseHandle(process);
        return nullptr;
    }
    return std::make_unique<TProcessWait>(process, cancel);
}

void TWin32ViewerPlatform::SleepMs(int ms) {
    Sleep(static_cast<DWORD>(ms));
}

} // namespace qv
