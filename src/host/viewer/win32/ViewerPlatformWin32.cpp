/*
 * Implements the viewer platform with Win32. It uses a named, paging-file-backed mapping for the
 * shared block, registered messages sent with SendMessageW, WM_DROPFILES posted with global
 * memory, and EnumWindows for the search. Waits pair a process handle with a manual-reset cancel
 * event. The mapping is made in the constructor and unmapped in the destructor, so the block
 * pointer lives as long as the object. Launched processes come from CreateProcessW and reuse the
 * same wait class.
 */
#include "host/viewer/win32/ViewerPlatformWin32.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/TextConv.h"

namespace qv {

namespace {

HWND Hwnd(TWindow w) {
    return reinterpret_cast<HWND>(w);
}

// Owns both handles and closes them on destruction; Cancel may run on another thread while Wait
// blocks.
class TProcessWait : public IProcessWait {
  public:
    TProcessWait(HANDLE process, HANDLE cancel) : FProcess(process), FCancel(cancel) {}
    ~TProcessWait() override {
        CloseHandle(FProcess);
        CloseHandle(FCancel);
    }
    bool Wait() override {
        HANDLE handles[2] = {FProcess, FCancel};
        // Index 0 is the process, so WAIT_OBJECT_0 means it ended; the event or a failed wait
        // gives false. If both are signalled, the lower index wins and the end is reported. The
        // event is manual-reset and stays set, so every later Wait returns false at once.
        return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
    }
    void Cancel() override { SetEvent(FCancel); }

  private:
    HANDLE FProcess;
    HANDLE FCancel;
};

// A process we started: its thread handle is closed at once, the process
// handle is kept for the wait and the affinity.
class TLaunchedProcess : public ILaunchedProcess {
  public:
    // FProcess copies the handle FWait owns; it stays valid until FWait closes it when this object
    // is destroyed.
    TLaunchedProcess(HANDLE process, DWORD processId, HANDLE cancel)
        : FWait(process, cancel), FProcess(process), FProcessId(processId) {}
    bool Wait() override { return FWait.Wait(); }
    void Cancel() override { FWait.Cancel(); }
    uint32_t ProcessId() const override { return FProcessId; }
    bool GetAffinityMask(uint64_t& mask) override {
        DWORD_PTR process = 0, system = 0;
        if (!GetProcessAffinityMask(FProcess, &process, &system)) return false;
        // Only the process mask is kept. DWORD_PTR is 32 bits wide in a 32-bit build, so the upper
        // half is then zero.
        mask = process;
        return true;
    }
    bool SetAffinityMask(uint64_t mask) override {
        return SetProcessAffinityMask(FProcess, static_cast<DWORD_PTR>(mask)) != 0;
    }

  private:
    TProcessWait FWait; // owns both handles
    HANDLE FProcess;
    DWORD FProcessId;
};

// Carries the visitor through EnumWindows' LPARAM. The pointer stays valid because EnumWindows
// returns only after its last callback.
struct TEnumContext {
    const std::function<bool(const TTopWindow&)>* Visit;
};

BOOL CALLBACK EnumProc(HWND hwnd, LPARAM lParam) {
    auto& context = *reinterpret_cast<TEnumContext*>(lParam);
    wchar_t className[256];
    // A failed call returns 0, leaving an empty class name that never matches TVTest's. Longer
    // names are truncated to the buffer.
    int n = GetClassNameW(hwnd, className, 256);
    TTopWindow w;
    w.Handle = reinterpret_cast<TWindow>(hwnd);
    w.ClassName = Narrow(std::wstring_view(className, n > 0 ? n : 0));
    w.HasOwner = GetWindow(hwnd, GW_OWNER) != nullptr;
    w.Visible = IsWindowVisible(hwnd) != 0;
    DWORD pid = 0;
    // A window whose thread lookup fails keeps pid 0, and the search then does not adopt it.
    GetWindowThreadProcessId(hwnd, &pid);
    w.ProcessId = pid;
    // Returning FALSE stops EnumWindows after the visitor's first refusal.
    return (*context.Visit)(w) ? TRUE : FALSE;
}

} // namespace

TWin32ViewerPlatform::TWin32ViewerPlatform(const std::string& blockName) {
    // The block is backed by the paging file and named, so TVTest's plug-in can open it by that
    // name; if the mapping already exists, this opens the existing one.
    FSharedMap = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    static_cast<DWORD>(SharedBlockSize), Widen(blockName).c_str());
    // The view is mapped only when the mapping was created or opened.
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

bool TWin32ViewerPlatform::PostDropFiles(TWindow window, const std::vector<uint8_t>& record) {
    // Moveable global memory, because WM_DROPFILES carries an HGLOBAL that the receiver frees with
    // DragFinish.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, record.size());
    if (!memory) return false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, record.data(), record.size());
        GlobalUnlock(memory);
    }
    // Posted, not sent: on success the memory is the receiver's, and only a failed post leaves it
    // to free here.
    if (PostMessageW(Hwnd(window), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) return true;
    GlobalFree(memory);
    return false;
}

std::unique_ptr<IProcessWait> TWin32ViewerPlatform::OpenProcessForWait(uint32_t processId) {
    // SYNCHRONIZE is the only access requested, and it is all that waiting needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return nullptr;
    // Manual reset and initially unsignalled, so once Cancel sets it, it stays set.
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

namespace qv {

std::unique_ptr<ILaunchedProcess>
TWin32ViewerPlatform::StartProcess(const std::string& commandLine, const std::string& currentDir) {
    // The cancel event is made first, so failing to make it starts no process.
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!cancel) return nullptr;
    // TVTest starts shown the way the host itself was started.
    STARTUPINFOW si = {};
    GetStartupInfoW(&si);
    si.cb = sizeof si;
    // Reserved for the system and for the C runtime's handle passing: not ours to hand on.
    si.lpReserved = nullptr;
    si.cbReserved2 = 0;
    si.lpReserved2 = nullptr;
    std::wstring line = Widen(commandLine);
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0'); // CreateProcessW may write into the command line
    // An empty folder is passed as null, so TVTest inherits the host's current directory.
    const std::wstring dir = Widen(currentDir);
    PROCESS_INFORMATION pi = {};
    // With a null application name, the program is taken from the command line's first token.
    // FALSE means no host handle is inherited.
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        // The phone has its "OK" already; the reason goes to the debug output
        // (DebugView shows it), as no log file is kept.
        const DWORD error = GetLastError();
        // The report gives the error code, the command line and the folder.
        const std::wstring report = L"Quorvane: TVTestを起動できません (エラー " +
                                    std::to_wstring(error) + L"): " + line + L" (フォルダ: " + dir +
                                    L")\n";
        OutputDebugStringW(report.c_str());
        CloseHandle(cancel);
        return nullptr;
    }
    // The thread handle is not needed. The process handle and the cancel event pass to
    // TLaunchedProcess, which closes them.
    CloseHandle(pi.hThread);
    return std::make_unique<TLaunchedProcess>(pi.hProcess, pi.dwProcessId, cancel);
}

} // namespace qv
