// The viewer bridge on real Windows objects: a "TVTest Window" on a thread
// of its own answering the registered message like the plug-in, the named
// shared block opened by that side, WM_DROPFILES read back with
// DragQueryFile, and a real process to wait for.
#include "host/viewer/win32/ViewerPlatformWin32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeViewer.h"
#include "base/TextConv.h"
#include "host/viewer/ViewerBridge.h"
#include "host/viewer/ViewerCodes.h"

namespace {

using namespace qv;
using ::testing::ElementsAre;

// A block of this test's own: a plug-in test running at the same time must
// find "Halvexa SharedMemory" free.
const std::string TestBlockName =
    "Halvexa SharedMemory host_tests " + std::to_string(GetCurrentProcessId());

// A stand-in for TVTest with our plug-in: its own thread, window and view of
// the shared block.
class TWindowViewer {
  public:
    // Starts the window thread, then blocks until Run has set FWindow and FStarted under FLock, so
    // Window() can be read as soon as construction returns. FReady is also notified by Write, but
    // the FStarted predicate keeps those wake-ups from ending this wait early. If no window could
    // be made, FStarted is still set, so construction returns with a null window.
    explicit TWindowViewer(bool visible = true) : FVisible(visible) {
        FThread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(FLock);
        FReady.wait(lock, [&] { return FStarted; });
    }
    ~TWindowViewer() {
        // WM_CLOSE makes DefWindowProcW destroy the window, and WM_DESTROY posts the quit message
        // that ends Run's loop. Only then can join return. With no window the loop never ran, so
        // join returns once Run has cleaned up.
        if (FWindow) PostMessageW(FWindow, WM_CLOSE, 0, 0);
        FThread.join();
    }
    // Read without the lock; it is written once in Run, before FStarted, which the constructor has
    // already waited for.
    HWND Window() const { return FWindow; }
    // Returns a copy taken under the lock, so the test can compare it while the window thread goes
    // on appending.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(FLock);
        return FLog;
    }
    // Waits for a posted message to be handled.
    bool WaitForLog(size_t lines) {
        std::unique_lock<std::mutex> lock(FLock);
        // Rechecks the size at each notify from Write. Returns false if fewer than `lines` entries
        // exist after five seconds.
        return FReady.wait_for(lock, std::chrono::seconds(5), [&] { return FLog.size() >= lines; });
    }

  private:
    // Messages that arrive before SetWindowLongPtrW in Run, such as those sent during
    // CreateWindowExW, find a null pointer here and go straight to DefWindowProcW.
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<TWindowViewer*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self) {
            // The registered message carries the command code in wParam. Command's return value
            // becomes the reply to the sender.
            if (m == self->FViewerMsg) return self->Command(static_cast<int32_t>(wp));
            if (m == WM_DROPFILES) {
                wchar_t name[MAX_PATH] = {};
                // Only the first dropped file, index 0, is read. DragFinish then releases the drop
                // handle, so wp must not be used after it.
                DragQueryFileW(reinterpret_cast<HDROP>(wp), 0, name, MAX_PATH);
                DragFinish(reinterpret_cast<HDROP>(wp));
                self->Write("drop " + Narrow(name));
                return 0;
            }
        }
        // Ends the message loop in Run, which lets the destructor's join finish.
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
    }

    // Each call wraps the same mapped view in a fresh TSharedBlockView, so a value the bridge
    // wrote before sending the command is visible here. Unknown codes return 0 and log nothing, so
    // WaitForLog never counts them.
    LRESULT Command(int32_t code) {
        TSharedBlockView block(FView, SharedBlockSize);
        switch (code) {
        case CMD_GET_DRIVER_PATH:
            // The returned 25 is the length of the path written here: 2 + 1 + 6 + 1 + 15
            // characters.
            block.WriteString(u"C:\\TVTest\\BonDriver_T.dll");
            Write("get-driver");
            return 25;
        case CMD_SET_DRIVER:
            // Logs the driver name that the bridge wrote into the block before sending the
            // command, converted to UTF-8.
            Write("set-driver " + Utf16ToUtf8(block.ReadString(260)));
            return 1;
        case CMD_SET_CHANNEL:
            // Logs the two 32-bit values at offsets 0 and 4. The first test expects "0 7" for
            // catalogue channel 1, whose last value is 7.
            Write("set-channel " + std::to_string(block.ReadInt32(0)) + " " +
                  std::to_string(block.ReadInt32(4)));
            return 1;
        default:
            return 0;
        }
    }

    // Appends under FLock and wakes every waiter, and WaitForLog then rechecks the log size.
    void Write(const std::string& line) {
        std::lock_guard<std::mutex> lock(FLock);
        FLog.push_back(line);
        FReady.notify_all();
    }

    void Run() {
        // The platform under test was built with the same name first. CreateFileMappingW on an
        // existing name opens that object, so this view and the bridge's block are the same
        // memory.
        HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        SharedBlockSize, Widen(TestBlockName).c_str());
        FView =
            static_cast<uint8_t*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, SharedBlockSize));
        // RegisterWindowMessageW gives the same value to every caller in the session that
        // registers the same string, which is how the bridge's message and FViewerMsg match.
        FViewerMsg = RegisterWindowMessageW(L"Halvexa");
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TVTest Window";
        // Registered by each TWindowViewer and unregistered at the end of Run, so the next test
        // can register the class again.
        RegisterClassW(&wc);
        // The second test passes false to get a hidden window of the right class.
        DWORD style = WS_OVERLAPPEDWINDOW | (FVisible ? WS_VISIBLE : 0);
        HWND w = CreateWindowExW(0, L"TVTest Window", L"TVTest", style, 0, 0, 200, 100, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        // Stored only once the window exists; until then Proc falls back to DefWindowProcW.
        if (w) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            // FStarted is set even when w is null. Without that, the constructor would wait
            // forever when no window can be made.
            std::lock_guard<std::mutex> lock(FLock);
            FWindow = w;
            FStarted = true;
        }
        FReady.notify_all();
        MSG msg;
        // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
        while (w && GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        // Runs after the window is gone. The view is unmapped before its mapping handle is closed.
        UnregisterClassW(L"TVTest Window", wc.hInstance);
        UnmapViewOfFile(FView);
        CloseHandle(map);
    }

    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FReady;
    bool FVisible;
    bool FStarted = false;
    HWND FWindow = nullptr; // null when no window could be made (no display)
    UINT FViewerMsg = 0;
    // Valid from the start of Run until its end, and only touched on the window thread by Command.
    uint8_t* FView = nullptr;
    std::vector<std::string> FLog;
};

TEST(ViewerPlatformWin32, TheBridgeDrivesARealWindow) {
    TWin32ViewerPlatform platform(TestBlockName);
    ASSERT_NE(platform.SharedBlock(), nullptr);
    qvtest::TFakeCatalogue catalogue;
    catalogue.AddDriver("C:\\TVTest\\BonDriver_S.dll", -1, 0, 1);
    catalogue.AddChannel(1, "BS1", 7);
    TViewerBridge bridge(platform, catalogue);
    EXPECT_TRUE(bridge.Ready());
    // No window of the class exists yet, so the bridge reports 0.
    EXPECT_EQ(bridge.GetViewerWindow(), 0u);

    TWindowViewer viewer;
    ASSERT_NE(viewer.Window(), nullptr) << "no window: is a display (Xvfb) running?";
    ASSERT_EQ(bridge.GetViewerWindow(), reinterpret_cast<TWindow>(viewer.Window()));
    // The window belongs to this test process, and the bridge's record reports that process.
    EXPECT_EQ(bridge.Record().ProcessId(), GetCurrentProcessId());

    // SelectChannel yields the first three log lines: get-driver, set-driver with the catalogue's
    // driver, and set-channel. SelectFile yields the next three, switching to the pipe driver and
    // channel 0 0, then drops the file the callback names, for seven lines in all.
    bridge.SelectChannel(1, 0);
    bridge.SelectFile(
        0, [](int32_t) { return std::string("Z:\\tmp\\\xe3\x83\x86\xe3\x83\xac\xe3\x83\x93.ts"); });
    ASSERT_TRUE(viewer.WaitForLog(7));
    EXPECT_THAT(viewer.Log(), ElementsAre("get-driver", "set-driver C:\\TVTest\\BonDriver_S.dll",
                                          "set-channel 0 7", "get-driver",
                                          "set-driver BonDriver_pipe.dll", "set-channel 0 0",
                                          "drop Z:\\tmp\\\xe3\x83\x86\xe3\x83\xac\xe3\x83\x93.ts"));
}

TEST(ViewerPlatformWin32, FindsOnlyVisibleOwnerlessWindowsOfTheClass) {
    TWin32ViewerPlatform platform(TestBlockName);
    // Hidden on purpose: enumeration must still report the window, but the bridge must not choose
    // it.
    TWindowViewer viewer(false);
    ASSERT_NE(viewer.Window(), nullptr) << "no window: is a display (Xvfb) running?";
    bool seen = false;
    platform.EnumTopLevelWindows([&](const TTopWindow& w) {
        if (w.Handle == reinterpret_cast<TWindow>(viewer.Window())) {
            seen = true;
            EXPECT_EQ(w.ClassName, "TVTest Window");
            EXPECT_FALSE(w.Visible);
            EXPECT_FALSE(w.HasOwner);
            EXPECT_EQ(w.ProcessId, GetCurrentProcessId());
        }
        // Returning true lets the enumeration go on past the test's window.
        return true;
    });
    EXPECT_TRUE(seen);
    qvtest::TFakeCatalogue catalogue;
    TViewerBridge bridge(platform, catalogue);
    // The only window of the class is hidden, so the bridge reports none.
    EXPECT_EQ(bridge.GetViewerWindow(), 0u);
}

TEST(ViewerPlatformWin32, WaitsForARealProcessOrItsCancellation) {
    TWin32ViewerPlatform platform(TestBlockName);
    // The test expects null for this id, which matches no running process.
    EXPECT_EQ(platform.OpenProcessForWait(0xFFFFFFF0u), nullptr);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    wchar_t command[] = L"cmd.exe /c exit 0";
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi));
    // Opened while pi.hProcess is still open, so the process id cannot be given to another process
    // first. Once the handles below close, only the wait object's own access remains, and Wait
    // returns true when cmd.exe exits.
    auto wait = platform.OpenProcessForWait(pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->Wait());

    // This process cannot exit while it waits on itself, so only Cancel from another thread can
    // end the wait. The test expects false whether Cancel runs before or after Wait starts.
    auto self = platform.OpenProcessForWait(GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    std::thread canceller([&] { self->Cancel(); });
    EXPECT_FALSE(self->Wait());
    canceller.join();
}

} // namespace
