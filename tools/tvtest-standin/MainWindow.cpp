#include "MainWindow.h"

#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"
#include "protocol/HalvexaProtocol.h"

#include <shellapi.h>
#include <shlobj.h>

namespace {

constexpr wchar_t MAIN_CLASS[] = L"TVTest Window";
constexpr wchar_t FULLSCREEN_CLASS[] = L"TVTest FullScreen";
constexpr wchar_t TITLE[] = L"TVTest stand-in (not a TV viewer)";
constexpr wchar_t FULLSCREEN_TITLE[] = L"TVTest stand-in full screen (not a TV viewer)";

// Set by CreateMainWindow; the main window procedure dereferences it without a check.
TStandIn* g_StandIn = nullptr;
// Zero until CreateMainWindow registers the name, and zero lies outside the registered range, so
// no message matches it before then.
UINT g_TvtPlayMsg = 0;

// RegisterWindowMessage hands out ids from 0xC000 through 0xFFFF, which sets them apart from
// system and WM_USER messages.
bool IsRegisteredMessage(UINT msg) {
    return msg >= 0xC000 && msg <= 0xFFFF;
}

// Registered messages and clipboard formats share one atom table, so this gives the name the
// message was registered under; an id without a name gives an empty string.
std::string RegisteredMessageName(UINT msg) {
    wchar_t name[256] = {};
    return GetClipboardFormatNameW(msg, name, 256) > 0 ? qv::Narrow(name) : "";
}

// Duration and position come straight from the options, a seek is acknowledged with 1, and any
// other code gets 0; each call is journaled with its result.
LRESULT TvtPlay(TStandIn& standIn, WPARAM code, LPARAM lParam) {
    LRESULT result = 0;
    switch (code) {
    case halvexa::TVTPLAY_GET_DURATION:
        result = standIn.Options().Duration;
        break;
    case halvexa::TVTPLAY_GET_POSITION:
        result = standIn.Options().Position;
        break;
    case halvexa::TVTPLAY_SEEK:
        result = 1;
        break;
    }
    standIn.Journal().Write(
        TJsonLine("tvtplay").Int("code", code).Int("lparam", lParam).Int("result", result));
    return result;
}

// The names of a drop record: a DROPFILES header whose pFiles is 20, then
// NUL-terminated names (ANSI or UTF-16) ending in an empty one, all inside
// the block. False for anything else.
bool ReadDropRecord(HGLOBAL drop, std::vector<std::string>& files) {
    const SIZE_T size = GlobalSize(drop);
    // Smallest block that can hold the header plus one two-byte terminator, e.g. 22 bytes for a
    // 20-byte header.
    if (size < sizeof(DROPFILES) + 2) return false;
    const BYTE* record = static_cast<const BYTE*>(GlobalLock(drop));
    if (!record) return false;
    const DROPFILES* header = reinterpret_cast<const DROPFILES*>(record);
    bool ok =
        header->pFiles == sizeof(DROPFILES) && (header->fWide == FALSE || header->fWide == TRUE);
    // fWide was checked to be exactly FALSE or TRUE, so a unit is two bytes for UTF-16 names and
    // one for ANSI.
    const size_t unit = header->fWide ? sizeof(wchar_t) : 1;
    for (size_t at = sizeof(DROPFILES); ok;) {
        size_t end = at;
        // Finds the current name's terminator without reading any unit that would cross the end of
        // the block.
        while (
            end + unit <= size &&
            (unit == 1 ? record[end] != 0 : *reinterpret_cast<const wchar_t*>(record + end) != 0))
            end += unit;
        if (end + unit > size) {
            ok = false; // no terminating NUL inside the block
        } else if (end == at) {
            break; // the empty name that ends the list
        } else {
            files.push_back(
                unit == 1 ? qv::AnsiToUtf8(
                                std::string(reinterpret_cast<const char*>(record + at), end - at))
                          : qv::Narrow(std::wstring(reinterpret_cast<const wchar_t*>(record + at),
                                                    (end - at) / unit)));
            // Skips the name and its terminator: an ANSI name of four characters at offset 20 ends
            // at 24, and the next name starts at 25.
            at = end + unit;
        }
    }
    GlobalUnlock(drop);
    return ok;
}

// Records the arrival. Wine delivers a drop posted by another process but not
// its record: the handle may even name a block of this process, so it is read
// only when it holds a well-formed record, and freed only then.
void DropFiles(TStandIn& standIn, HDROP drop) {
    std::vector<std::string> files;
    const bool readable = ReadDropRecord(reinterpret_cast<HGLOBAL>(drop), files);
    // A record rejected partway may already have put earlier names in the vector, so they are
    // dropped and the journal lists none.
    if (!readable) files.clear();
    standIn.Journal().Write(TJsonLine("dropfiles")
                                .Int("handle", reinterpret_cast<LONG_PTR>(drop))
                                .Bool("readable", readable)
                                .StrList("files", files));
    if (readable) DragFinish(drop);
}

LRESULT Control(TStandIn& standIn, const COPYDATASTRUCT* data) {
    if (!data || data->dwData != STANDIN_CONTROL_COPYDATA || !data->lpData) return 0;
    // cbData counts bytes, so halving it gives the UTF-16 length (an odd last byte is dropped);
    // the text is then cut at its first NUL if the sender included one.
    std::wstring command(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    command.resize(wcsnlen(command.c_str(), command.size()));
    return standIn.Control(qv::Narrow(command));
}

// Word-wrapped in the default GUI font inside a 12-pixel margin; DT_NOPREFIX keeps ampersands as
// they are written.
void Paint(HWND hwnd, const std::string& text) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    InflateRect(&rc, -12, -12);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring wide = qv::Widen(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rc,
              DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Registered messages are journaled whoever answers them: tests see what the
// plug-ins made of Quorvane's messages, and what stayed unanswered.
LRESULT OnRegisteredMessage(TStandIn& standIn, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A plug-in's message callback gets the first chance, and when it answers, its result is the
    // one returned and journaled.
    std::optional<std::string> handledBy =
        standIn.RouteWindowMessage(hwnd, msg, wParam, lParam, &result);
    // This return skips the registered_message line; TvtPlay journals the exchange itself.
    if (!handledBy && msg == g_TvtPlayMsg && standIn.Options().TvtPlay)
        return TvtPlay(standIn, wParam, lParam);
    // Unanswered messages still get the default answer, which is then journaled as the result.
    if (!handledBy) result = DefWindowProcW(hwnd, msg, wParam, lParam);
    TJsonLine line("registered_message");
    line.Str("name", RegisteredMessageName(msg)).Int("wparam", wParam).Int("lparam", lParam);
    if (handledBy)
        line.Str("handled_by", *handledBy);
    else
        line.Null("handled_by");
    standIn.Journal().Write(line.Int("result", result));
    return result;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TStandIn& standIn = *g_StandIn;
    // Registered messages branch off before routing so they are journaled even when a plug-in
    // answers them; other messages answered by a plug-in go unjournaled.
    if (IsRegisteredMessage(msg)) return OnRegisteredMessage(standIn, hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (standIn.RouteWindowMessage(hwnd, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case WM_DROPFILES:
        DropFiles(standIn, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_COPYDATA:
        return Control(standIn, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_PAINT:
        Paint(hwnd, standIn.StatusText());
        return 0;
    case WM_DESTROY:
        // Posts WM_QUIT, which ends the thread's message loop once a quit command or a plug-in's
        // close request has closed the window.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK FullScreenWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        Paint(hwnd, "TVTest stand-in: full-screen window (not a TV viewer)");
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int brush) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

} // namespace

HWND CreateMainWindow(TStandIn& standIn, HINSTANCE instance) {
    // Published before the window exists, since CreateWindowExW already sends messages such as
    // WM_CREATE to MainWindowProc.
    g_StandIn = &standIn;
    g_TvtPlayMsg = RegisterWindowMessageW(halvexa::TvtPlayMessageNameW);
    RegisterWindowClass(instance, MAIN_CLASS, MainWindowProc, WHITE_BRUSH);
    RegisterWindowClass(instance, FULLSCREEN_CLASS, FullScreenWindowProc, GRAY_BRUSH);
    HWND hwnd = CreateWindowExW(0, MAIN_CLASS, TITLE, WS_OVERLAPPEDWINDOW, 40, 40, 640, 360,
                                nullptr, nullptr, instance, nullptr);
    // Stored before plug-ins load, because LoadPlugin hands FMainWindow to each one as hwndApp.
    standIn.SetMainWindow(hwnd);
    return hwnd;
}

void ShowStandInWindows(TStandIn& standIn, HINSTANCE instance) {
    HWND main = standIn.MainWindow();
    const TStandInOptions& options = standIn.Options();
    // The journal reads visibility back from the window instead of inferring it from the Hidden
    // option.
    if (!options.Hidden) ShowWindow(main, SW_SHOWNORMAL);
    standIn.Journal().Write(TJsonLine("window")
                                .Int("hwnd", reinterpret_cast<LONG_PTR>(main))
                                .Str("class", qv::Narrow(MAIN_CLASS))
                                .Bool("visible", IsWindowVisible(main) != FALSE));
    if (!options.FullScreen) return;
    // Owned by the main window, so it always stays above it, as TVTest's full-screen window does.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // x and y come from the options, while width and height are the primary screen's size from
    // GetSystemMetrics; the handle lives on only in the journal line.
    HWND full =
        CreateWindowExW(0, FULLSCREEN_CLASS, FULLSCREEN_TITLE, WS_POPUP, options.FullScreenX,
                        options.FullScreenY, width, height, main, nullptr, instance, nullptr);
    ShowWindow(full, SW_SHOWNORMAL);
    standIn.Journal().Write(TJsonLine("fullscreen_window")
                                .Int("hwnd", reinterpret_cast<LONG_PTR>(full))
                                .Str("class", qv::Narrow(FULLSCREEN_CLASS))
                                .Int("x", options.FullScreenX)
                                .Int("y", options.FullScreenY)
                                .Int("width", width)
                                .Int("height", height));
}
