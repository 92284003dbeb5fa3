// halvexa-send: sends one of Quorvane's commands to the plug-in in a running
// TVTest (or the stand-in), the way Quorvane does, and prints one JSON line
// with what came back. For tests and for trying the plug-in by hand.
//
//   halvexa-send [options] CODE [LPARAM]
//     --string=TEXT    write TEXT into the shared block before the send (code 3)
//     --ints=A,B       write int32 A at offset 0 and B at offset 4 (code 5)
//     --fill=BYTE      fill the whole block with BYTE before the send and tell
//                      afterwards whether it still holds only BYTE
//     --read           print the string at offset 0 after the send (always for code 4)
//     --message=NAME   send the registered message NAME instead of "Halvexa"
//   halvexa-send [options] --probe           does the shared block exist now?
//   halvexa-send [options] --drop=PATH       post WM_DROPFILES for PATH
//   halvexa-send [options] --control=TEXT    a control command for the stand-in
//   window options: --hwnd=H, --pid=P, --any (hidden windows too), --wait=MS (default 5000)
//
// Exit code: 0 sent, 1 no window, 2 bad arguments, 3 no shared block, 4 no answer in time.
#include "JsonText.h"
#include "SharedBlock.h"

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr ULONG_PTR STANDIN_CONTROL_COPYDATA = 0x51565349; // "QVSI", see the stand-in
constexpr UINT SEND_TIMEOUT_MS = 10000;

struct TArgs {
    std::map<std::wstring, std::wstring> options; // "--name=value" (value empty for flags)
    std::vector<std::wstring> positional;
    bool Has(const wchar_t* name) const { return options.count(name) != 0; }
    std::wstring Get(const wchar_t* name) const {
        auto it = options.find(name);
        return it == options.end() ? L"" : it->second;
    }
};

TArgs ParseArgs(int argc, wchar_t** argv) {
    TArgs args;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg.rfind(L"--", 0) == 0) {
            const size_t eq = arg.find(L'=');
            args.options[arg.substr(2, eq == std::wstring::npos ? std::wstring::npos : eq - 2)] =
                eq == std::wstring::npos ? L"" : arg.substr(eq + 1);
        } else {
            args.positional.push_back(arg);
        }
    }
    return args;
}

// Decimal (a leading 0 is no octal prefix) or 0x hexadecimal, the whole text.
bool ParseNumber(const std::wstring& text, long long& value) {
    const bool hex = text.rfind(L"0x", 0) == 0 || text.rfind(L"0X", 0) == 0;
    if (text.empty() || std::iswspace(text[0])) return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(text.c_str(), &end, hex ? 16 : 10);
    return *end == L'\0' && end != text.c_str() && errno == 0;
}

struct TWindowSearch {
    DWORD pid;
    bool any;
    HWND found;
};

BOOL CALLBACK CheckWindow(HWND hwnd, LPARAM lParam) {
    TWindowSearch& search = *reinterpret_cast<TWindowSearch*>(lParam);
    wchar_t className[256] = {};
    GetClassNameW(hwnd, className, 256);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (std::wcscmp(className, L"TVTest Window") == 0 && GetWindow(hwnd, GW_OWNER) == nullptr &&
        (search.any || IsWindowVisible(hwnd)) && (search.pid == 0 || search.pid == pid)) {
        search.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindViewerWindow(const TArgs& args) {
    long long value = 0;
    if (args.Has(L"hwnd"))
        return ParseNumber(args.Get(L"hwnd"), value)
                   ? reinterpret_cast<HWND>(static_cast<INT_PTR>(value))
                   : nullptr;
    TWindowSearch search{0, args.Has(L"any"), nullptr};
    if (args.Has(L"pid") && ParseNumber(args.Get(L"pid"), value))
        search.pid = static_cast<DWORD>(value);
    long long waitMs = 5000;
    if (args.Has(L"wait")) ParseNumber(args.Get(L"wait"), waitMs);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMs);
    for (;;) {
        EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount64() >= deadline) return search.found;
        Sleep(50);
    }
}

int Fail(int code, const char* message) {
    std::printf("{\"error\":%s}\n",
                JsonString(std::wstring(message, message + std::strlen(message))).c_str());
    return code;
}

int Probe() {
    std::printf("{\"block_exists\":%s}\n", TSharedBlock::Exists() ? "true" : "false");
    return 0;
}

// The drop record Quorvane posts: DROPFILES header, then the ANSI path and two NULs.
int Drop(HWND hwnd, const std::wstring& path) {
    const int length =
        WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr) - 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 22);
    if (!memory) return Fail(3, "GlobalAlloc failed");
    BYTE* record = static_cast<BYTE*>(GlobalLock(memory));
    const DWORD header[5] = {20, 50, 50, 0, 0};
    std::memcpy(record, header, sizeof header);
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, reinterpret_cast<char*>(record + 20),
                        length + 1, nullptr, nullptr);
    GlobalUnlock(memory);
    const bool posted =
        PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0) != FALSE;
    if (!posted) GlobalFree(memory);
    std::printf("{\"hwnd\":%lld,\"posted\":%s,\"size\":%d}\n",
                static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd)), posted ? "true" : "false",
                length + 22);
    return 0;
}

int Control(HWND hwnd, const std::wstring& command) {
    COPYDATASTRUCT data{STANDIN_CONTROL_COPYDATA,
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)),
                        const_cast<wchar_t*>(command.c_str())};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             SEND_TIMEOUT_MS, &result))
        return Fail(4, "no answer in time");
    std::printf("{\"command\":%s,\"result\":%lld}\n", JsonString(command).c_str(),
                static_cast<long long>(result));
    return 0;
}

int Send(HWND hwnd, const TArgs& args) {
    long long code = 0, lParam = 0;
    if (args.positional.empty() || !ParseNumber(args.positional[0], code) ||
        (args.positional.size() > 1 && !ParseNumber(args.positional[1], lParam)) ||
        args.positional.size() > 2)
        return Fail(2, "usage: halvexa-send [options] CODE [LPARAM]");
    const std::wstring messageName =
        args.Has(L"message") ? args.Get(L"message") : halvexa::MessageNameW;
    const UINT message = RegisterWindowMessageW(messageName.c_str());

    TSharedBlock block;
    if (!block.Open()) return Fail(3, "the shared block cannot be opened");
    long long fill = -1;
    if (args.Has(L"fill") && (!ParseNumber(args.Get(L"fill"), fill) || fill < 0 || fill > 255))
        return Fail(2, "--fill: a byte value 0 to 255");
    if (fill >= 0) block.Fill(static_cast<uint8_t>(fill));
    if (args.Has(L"string")) block.WriteString(args.Get(L"string"));
    if (args.Has(L"ints")) {
        const std::wstring ints = args.Get(L"ints");
        const size_t comma = ints.find(L',');
        long long a = 0, b = 0;
        if (comma == std::wstring::npos || !ParseNumber(ints.substr(0, comma), a) ||
            !ParseNumber(ints.substr(comma + 1), b))
            return Fail(2, "--ints: two numbers A,B");
        block.WriteInt32(halvexa::TuningSpaceOffset, static_cast<int32_t>(a));
        block.WriteInt32(halvexa::ChannelOffset, static_cast<int32_t>(b));
    }

    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, message, static_cast<WPARAM>(code), static_cast<LPARAM>(lParam),
                             SMTO_NORMAL, SEND_TIMEOUT_MS, &result))
        return Fail(4, "no answer in time");

    std::printf("{\"hwnd\":%lld,\"message\":%u,\"code\":%lld,\"lparam\":%lld,\"result\":%lld,"
                "\"block_existed\":%s",
                static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd)), message, code, lParam,
                static_cast<long long>(static_cast<LONG_PTR>(result)),
                block.Existed() ? "true" : "false");
    if (code == 4 || args.Has(L"read"))
        std::printf(",\"string\":%s", JsonString(block.ReadString()).c_str());
    if (fill >= 0)
        std::printf(",\"block_untouched\":%s",
                    block.HoldsOnly(static_cast<uint8_t>(fill)) ? "true" : "false");
    std::printf("}\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const TArgs args = ParseArgs(argc, argv);
    if (args.Has(L"probe")) return Probe();
    HWND hwnd = FindViewerWindow(args);
    if (!hwnd) return Fail(1, "no TVTest window");
    if (args.Has(L"drop")) return Drop(hwnd, args.Get(L"drop"));
    if (args.Has(L"control")) return Control(hwnd, args.Get(L"control"));
    return Send(hwnd, args);
}
