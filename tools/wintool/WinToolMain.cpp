// wintool: looks at the windows of running Windows programs and pokes them,
// the way a user or the test harness would. Prints one JSON line.
//
//   wintool windows --class=NAME [--placement]
//                                            top-level windows of that class (hidden ones too);
//                                            --placement adds their screen rectangle, layering,
//                                            owner and focus (the first such query of a Wine
//                                            session may start Wine's desktop process)
//   wintool children --hwnd=H                the child windows of H: class, text, id, enabled,
//                                            visible and place in H's client area
//   wintool msgbox --caption=TEXT [--pid=P] [--wait=MS] [--dismiss]
//                                            a message box with that caption (of process P):
//                                            its text (the STATIC child under Wine); --dismiss
//                                            presses OK afterwards
//   wintool post --hwnd=H (--msg=N | --msg-name=NAME) [--wparam=W] [--lparam=L]
//                                            PostMessage, for WM_CLOSE or a button's WM_COMMAND;
//                                            --msg-name posts the registered message NAME
//   wintool settext --hwnd=H --text=TEXT    WM_SETTEXT, as typing into an edit would leave it
//   wintool handles [--pid=P]                the process's handle count (default: wintool's own)
//   wintool font --face=NAME                 whether the font is installed (as a program
//                                            asks before it chooses its font)
//   wintool lock --path=FILE --until=SIGNAL [--hold=MS]
//                                            opens the file without sharing, as an editor or a
//                                            virus scanner may, prints that it holds it, and
//                                            closes it once the file SIGNAL exists (or after MS
//                                            ms, default 120000); its end shows the file is free
//
// Numbers are decimal or 0x hexadecimal. Exit code: 0 done, 1 nothing found,
// 2 bad arguments.
#include "HandleTable.h"
#include "JsonLine.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

using TOptions = std::map<std::wstring, std::wstring>;

TOptions ParseOptions(int argc, wchar_t** argv) {
    TOptions options;
    for (int i = 2; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg.rfind(L"--", 0) != 0) continue;
        const size_t eq = arg.find(L'=');
        options[arg.substr(2, eq == std::wstring::npos ? std::wstring::npos : eq - 2)] =
            eq == std::wstring::npos ? L"" : arg.substr(eq + 1);
    }
    return options;
}

bool Number(const TOptions& options, const wchar_t* name, long long& value) {
    auto it = options.find(name);
    if (it == options.end() || it->second.empty()) return false;
    const std::wstring& text = it->second;
    const bool hex = text.rfind(L"0x", 0) == 0 || text.rfind(L"0X", 0) == 0;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(text.c_str(), &end, hex ? 16 : 10);
    return *end == L'\0' && errno == 0;
}

long long NumberOr(const TOptions& options, const wchar_t* name, long long fallback) {
    long long value;
    return Number(options, name, value) ? value : fallback;
}

HWND ToHwnd(long long value) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(value));
}
long long FromHwnd(HWND hwnd) {
    return static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd));
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// WM_GETTEXT, not GetWindowText: for another process's edit control only the
// message reaches the text. Bounded, in case that program hangs.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return L"";
    text.resize(copied);
    return text;
}

DWORD PidOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Where a top-level window lies and how it is layered: its screen
// rectangle, topmost or not, its owner, and for a layered window the blend
// value and transparent key colour (-1 when not set); whether it has the focus.
void Placement(TJsonLine& item, HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    item.Field("x", r.left)
        .Field("y", r.top)
        .Field("width", r.right - r.left)
        .Field("height", r.bottom - r.top);
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    item.Flag("topmost", (exStyle & WS_EX_TOPMOST) != 0)
        .Flag("layered", (exStyle & WS_EX_LAYERED) != 0);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    const bool layered =
        (exStyle & WS_EX_LAYERED) && GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags);
    item.Field("alpha", layered && (flags & LWA_ALPHA) ? alpha : -1);
    item.Field("key", layered && (flags & LWA_COLORKEY) ? static_cast<long long>(key) : -1);
    item.Field("owner", FromHwnd(GetWindow(hwnd, GW_OWNER)));
    item.Flag("foreground", GetForegroundWindow() == hwnd);
}

int ListWindows(const TOptions& options) {
    auto cls = options.find(L"class");
    if (cls == options.end()) return 2;
    std::string items;
    for (HWND hwnd : TopLevelWindows()) {
        if (ClassOf(hwnd) != cls->second) continue;
        TJsonLine item;
        item.Field("hwnd", FromHwnd(hwnd))
            .Field("pid", PidOf(hwnd))
            .Flag("visible", IsWindowVisible(hwnd) != 0);
        item.Field("text", TextOf(hwnd));
        if (options.count(L"placement")) Placement(item, hwnd);
        items += (items.empty() ? "" : ",") + item.Text();
    }
    TJsonLine().Raw("windows", JsonArray(items)).Print();
    return 0;
}

int ListChildren(const TOptions& options) {
    long long value;
    if (!Number(options, L"hwnd", value)) return 2;
    HWND parent = ToHwnd(value);
    if (!IsWindow(parent)) {
        TJsonLine().Field("error", L"no such window").Print();
        return 1;
    }
    std::string items;
    for (HWND child : Children(parent)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        TJsonLine item;
        item.Field("hwnd", FromHwnd(child))
            .Field("class", ClassOf(child))
            .Field("text", TextOf(child));
        item.Field("id", GetDlgCtrlID(child)).Flag("enabled", IsWindowEnabled(child) != 0);
        item.Flag("visible", IsWindowVisible(child) != 0);
        item.Field("x", r.left)
            .Field("y", r.top)
            .Field("width", r.right - r.left)
            .Field("height", r.bottom - r.top);
        items += (items.empty() ? "" : ",") + item.Text();
    }
    RECT client;
    GetClientRect(parent, &client);
    TJsonLine()
        .Field("client_width", client.right)
        .Field("client_height", client.bottom)
        .Raw("children", JsonArray(items))
        .Print();
    return 0;
}

HWND FindMessageBox(const std::wstring& caption, long long pid) {
    for (HWND hwnd : TopLevelWindows()) {
        if (ClassOf(hwnd) == L"#32770" && TextOf(hwnd) == caption &&
            (pid < 0 || PidOf(hwnd) == pid))
            return hwnd;
    }
    return nullptr;
}

int ReadMessageBox(const TOptions& options) {
    auto caption = options.find(L"caption");
    if (caption == options.end()) return 2;
    const long long pid = NumberOr(options, L"pid", -1);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(NumberOr(options, L"wait", 0));
    HWND box;
    while (!(box = FindMessageBox(caption->second, pid)) &&
           static_cast<LONG>(deadline - GetTickCount()) > 0)
        Sleep(50);
    if (!box) {
        TJsonLine().Flag("found", false).Print();
        return 1;
    }
    // The message is the box's one STATIC child with text (the icon has none).
    std::wstring text;
    for (HWND child : Children(box))
        if (ClassOf(child) == L"Static" || ClassOf(child) == L"STATIC")
            if (std::wstring t = TextOf(child); !t.empty()) text = t;
    TJsonLine line;
    line.Flag("found", true)
        .Field("hwnd", FromHwnd(box))
        .Field("pid", PidOf(box))
        .Field("text", text);
    if (options.count(L"dismiss"))
        line.Flag("dismissed", PostMessageW(box, WM_COMMAND, IDOK, 0) != 0);
    line.Print();
    return 0;
}

int Post(const TOptions& options) {
    long long hwnd, msg;
    auto name = options.find(L"msg-name");
    if (name != options.end()) msg = RegisterWindowMessageW(name->second.c_str());
    if (!Number(options, L"hwnd", hwnd) ||
        (name == options.end() && !Number(options, L"msg", msg)) || msg == 0)
        return 2;
    const bool posted = PostMessageW(ToHwnd(hwnd), static_cast<UINT>(msg),
                                     static_cast<WPARAM>(NumberOr(options, L"wparam", 0)),
                                     static_cast<LPARAM>(NumberOr(options, L"lparam", 0))) != 0;
    TJsonLine().Flag("posted", posted).Print();
    return posted ? 0 : 1;
}

int SetText(const TOptions& options) {
    long long hwnd;
    auto text = options.find(L"text");
    if (!Number(options, L"hwnd", hwnd) || text == options.end()) return 2;
    DWORD_PTR result = 0;
    const bool set = SendMessageTimeoutW(ToHwnd(hwnd), WM_SETTEXT, 0,
                                         reinterpret_cast<LPARAM>(text->second.c_str()),
                                         SMTO_ABORTIFHUNG, 5000, &result) &&
                     result;
    TJsonLine().Flag("set", set).Print();
    return set ? 0 : 1;
}

int HandleCount(const TOptions& options) {
    const long long pid = NumberOr(options, L"pid", GetCurrentProcessId());
    const long long count = CountHandles(static_cast<DWORD>(pid));
    TJsonLine line;
    line.Flag("ok", count >= 0);
    if (count >= 0) line.Field("handles", count);
    line.Print();
    return count >= 0 ? 0 : 1;
}

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

int FindFont(const TOptions& options) {
    auto face = options.find(L"face");
    if (face == options.end()) return 2;
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face->second.c_str(), LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, FontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    TJsonLine().Flag("installed", found).Print();
    return 0;
}

int LockFile(const TOptions& options) {
    auto path = options.find(L"path"), until = options.find(L"until");
    if (path == options.end() || until == options.end()) return 2;
    HANDLE file = CreateFileW(path->second.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        TJsonLine()
            .Flag("locked", false)
            .Field("error", static_cast<long long>(GetLastError()))
            .Print();
        return 1;
    }
    TJsonLine().Flag("locked", true).Print();
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(NumberOr(options, L"hold", 120000));
    while (GetFileAttributesW(until->second.c_str()) == INVALID_FILE_ATTRIBUTES &&
           static_cast<LONG>(deadline - GetTickCount()) > 0)
        Sleep(50);
    CloseHandle(file);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    const TOptions options = ParseOptions(argc, argv);
    int code = 2;
    if (command == L"windows")
        code = ListWindows(options);
    else if (command == L"children")
        code = ListChildren(options);
    else if (command == L"msgbox")
        code = ReadMessageBox(options);
    else if (command == L"post")
        code = Post(options);
    else if (command == L"settext")
        code = SetText(options);
    else if (command == L"handles")
        code = HandleCount(options);
    else if (command == L"font")
        code = FindFont(options);
    else if (command == L"lock")
        code = LockFile(options);
    if (code == 2)
        std::fprintf(stderr, "wintool: bad arguments (see the head of WinToolMain.cpp)\n");
    return code;
}
