// TVTest's plug-in interface (version 13) as this project declares it: the
// records and callbacks that pass between TVTest and a plug-in, and the
// numbers of the messages a plug-in sends to TVTest. Both sides of the
// interface use it: the plug-in Halvexa and the TVTest stand-in of the tests.
#pragma once

#include <windows.h>

#include <cstddef>

namespace TVTest {

// (major << 24) | (minor << 12) | revision: version 0.0.13.
constexpr DWORD MakeVersion(DWORD major, DWORD minor, DWORD revision) {
    return (major << 24) | (minor << 12) | revision;
}
constexpr DWORD TVTEST_PLUGIN_VERSION = MakeVersion(0, 0, 13);

constexpr DWORD PLUGIN_TYPE_NORMAL = 0;

struct PluginParam;

// TVTest's entry for requests from a plug-in; calls are not thread-safe.
typedef LRESULT(CALLBACK* MessageCallbackFunc)(PluginParam* pParam, UINT Message, LPARAM lParam1,
                                               LPARAM lParam2);
typedef LRESULT(CALLBACK* EventCallbackFunc)(UINT Event, LPARAM lParam1, LPARAM lParam2,
                                             void* pClientData);
typedef BOOL(CALLBACK* WindowMessageCallbackFunc)(HWND hwnd, UINT uMsg, WPARAM wParam,
                                                  LPARAM lParam, LRESULT* pResult, void* pUserData);
typedef BOOL(CALLBACK* ControllerTranslateMessageCallback)(HWND hwnd, MSG* pMessage,
                                                           void* pClientData);

// Given by TVTest at initialisation and owned by it for the plug-in's life.
struct PluginParam {
    MessageCallbackFunc Callback;
    HWND hwndApp;
    void* pClientData;
    void* pInternalData;
};

struct PluginInfo {
    DWORD Type;
    DWORD Flags;
    LPCWSTR pszPluginName;
    LPCWSTR pszCopyright;
    LPCWSTR pszDescription;
};

struct ControllerButtonInfo {
    LPCWSTR pszName;
    LPCWSTR pszDefaultCommand; // null: no default command
    WORD Left, Top, Width, Height;
    WORD SelLeft, SelTop;
    DWORD Reserved;
};

struct ControllerInfo {
    DWORD Size;
    DWORD Flags;
    LPCWSTR pszName;
    LPCWSTR pszText;
    int NumButtons;
    const ControllerButtonInfo* pButtonList;
    LPCWSTR pszIniFileName; // null: TVTest's own settings file
    LPCWSTR pszSectionName;
    UINT ControllerImageID;
    UINT SelButtonsImageID;
    ControllerTranslateMessageCallback pTranslateMessage;
    void* pClientData;
};

// TVTest's record of the current channel (message 4), declared as TVTest
// declares it: 1-byte packing, 288 bytes; the caller sets Size first.
#pragma pack(push, 1)
struct ChannelInfo {
    DWORD Size;
    int Space;
    int Channel;
    int RemoteControlKeyID;
    WORD NetworkID;
    WORD TransportStreamID;
    WCHAR szNetworkName[32];
    WCHAR szTransportStreamName[32];
    WCHAR szChannelName[64];
    int PhysicalChannel;
    WORD ServiceIndex;
    WORD ServiceID; // the one the channel file names; the one watched is message 6
    DWORD Flags;
};
#pragma pack(pop)
static_assert(sizeof(ChannelInfo) == 288, "ChannelInfo");
static_assert(offsetof(ChannelInfo, szChannelName) == 148, "ChannelInfo::szChannelName");
static_assert(offsetof(ChannelInfo, ServiceIndex) == 280, "ChannelInfo::ServiceIndex");

// Requests a plug-in sends through PluginParam::Callback (lParam1, lParam2).
enum : UINT {
    MESSAGE_SETEVENTCALLBACK = 3,       // callback, client data
    MESSAGE_GETCURRENTCHANNELINFO = 4,  // ChannelInfo*, 0; non-zero on success
    MESSAGE_SETCHANNEL = 5,             // space, MAKELPARAM((SHORT)channel, service id)
    MESSAGE_GETSERVICE = 6,             // int* count or null, 0; the index watched, -1 on error
    MESSAGE_SETDRIVERNAME = 12,         // LPCWSTR file name or path, 0
    MESSAGE_GETVOLUME = 25,             // 0, 0; low word the volume, high word non-zero when muted
    MESSAGE_SETVOLUME = 26,             // volume, 0
    MESSAGE_GETFULLSCREEN = 29,         // 0, 0; non-zero in full screen
    MESSAGE_CLOSE = 40,                 // flags, 0
    MESSAGE_ADDLOG = 54,                // LPCWSTR text, 0
    MESSAGE_GETDRIVERFULLPATHNAME = 62, // LPWSTR buffer, capacity in characters; returns the length
    MESSAGE_SETWINDOWMESSAGECALLBACK = 67, // callback or null, user data
    MESSAGE_REGISTERCONTROLLER = 68,       // const ControllerInfo*, 0
    MESSAGE_ONCONTROLLERBUTTONDOWN = 69,   // LPCWSTR controller name, button index
};

// Events TVTest sends to the event callback.
enum : UINT {
    EVENT_PLUGINENABLE = 0, // lParam1: 1 enabling, 0 disabling; return TRUE to accept
};

// Second argument of MESSAGE_SETCHANNEL: the channel's low 16 bits and the service id above them.
inline LPARAM MakeChannelParam(int channel, WORD serviceId) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(channel), serviceId)));
}

// Plug-in entry points, exported under these plain names.
typedef DWORD(WINAPI* GetVersionFunc)();
typedef BOOL(WINAPI* GetPluginInfoFunc)(PluginInfo* pInfo);
typedef BOOL(WINAPI* InitializeFunc)(PluginParam* pParam);
typedef BOOL(WINAPI* FinalizeFunc)();

#if defined(_WIN32) && !defined(_WIN64)
// The record layouts TVTest's 32-bit build expects.
static_assert(sizeof(PluginParam) == 16, "PluginParam");
static_assert(sizeof(PluginInfo) == 20, "PluginInfo");
static_assert(offsetof(PluginInfo, pszDescription) == 16, "PluginInfo::pszDescription");
static_assert(sizeof(ControllerButtonInfo) == 24, "ControllerButtonInfo");
static_assert(offsetof(ControllerButtonInfo, Left) == 8, "ControllerButtonInfo::Left");
static_assert(offsetof(ControllerButtonInfo, SelLeft) == 16, "ControllerButtonInfo::SelLeft");
static_assert(offsetof(ControllerButtonInfo, Reserved) == 20, "ControllerButtonInfo::Reserved");
static_assert(sizeof(ControllerInfo) == 48, "ControllerInfo");
static_assert(offsetof(ControllerInfo, NumButtons) == 16, "ControllerInfo::NumButtons");
static_assert(offsetof(ControllerInfo, pszSectionName) == 28, "ControllerInfo::pszSectionName");
static_assert(offsetof(ControllerInfo, pTranslateMessage) == 40,
              "ControllerInfo::pTranslateMessage");
static_assert(offsetof(ControllerInfo, pClientData) == 44, "ControllerInfo::pClientData");
#elif defined(_WIN64)
// The natural layout of the same records in TVTest's 64-bit build.
static_assert(sizeof(PluginParam) == 32, "PluginParam");
static_assert(sizeof(PluginInfo) == 32, "PluginInfo");
static_assert(sizeof(ControllerButtonInfo) == 32, "ControllerButtonInfo");
static_assert(sizeof(ControllerInfo) == 80, "ControllerInfo");
#endif

} // namespace TVTest
