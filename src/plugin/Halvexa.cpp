#include "Halvexa.h"

#include "HalvexaButtons.h"

#include <cstdint>
#include <cstring>

using namespace halvexa;

namespace {

constexpr wchar_t PLUGIN_NAME[] = L"Halvexa";
constexpr wchar_t COPYRIGHT[] = L"Copyright (C) the Quorvane developers";
constexpr wchar_t DESCRIPTION[] = L"Android端末で操作可能に";

constexpr wchar_t LOG_CONTROLLER_REFUSED[] = L"コントローラを登録できません。";
constexpr wchar_t LOG_ENABLE_FAILED[] = L"初期化でエラーが発生しました。";

// TVTest keeps the address, so the record lives as long as the library.
const TVTest::ControllerInfo ControllerRegistration = {
    sizeof(TVTest::ControllerInfo),
    0,
    PLUGIN_NAME,
    PLUGIN_NAME,
    HALVEXA_BUTTON_COUNT,
    ControllerButtons,
    nullptr,
    PLUGIN_NAME,
    0,
    0,
    nullptr,
    nullptr,
};

int32_t ReadInt32(const void* block, size_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
    return value;
}

// Anyone in the session can write the block: a name without its NUL would
// send TVTest reading past the end of the mapping.
bool HoldsTerminatedString(const void* block) {
    const wchar_t* text = static_cast<const wchar_t*>(block);
    const size_t capacity = SharedBlockSize / sizeof(wchar_t);
    for (size_t i = 0; i < capacity; ++i) {
        if (text[i] == L'\0') return true;
    }
    return false;
}

} // namespace

TVTest::CTVTestPlugin* CreatePluginClass() {
    return new CHalvexa;
}

bool CHalvexa::GetPluginInfo(TVTest::PluginInfo* pInfo) {
    pInfo->Type = TVTest::PLUGIN_TYPE_NORMAL;
    pInfo->Flags = 0; // TVTest's user decides whether the plug-in is enabled
    pInfo->pszPluginName = PLUGIN_NAME;
    pInfo->pszCopyright = COPYRIGHT;
    pInfo->pszDescription = DESCRIPTION;
    return true;
}

bool CHalvexa::Initialize() {
    m_WindowMsg = 0;
    if (!m_pApp->RegisterController(&ControllerRegistration)) {
        m_pApp->AddLog(LOG_CONTROLLER_REFUSED);
        return false;
    }
    m_pApp->SetEventCallback(EventCallback, this);
    return true;
}

LRESULT CALLBACK CHalvexa::EventCallback(UINT Event, LPARAM lParam1, LPARAM lParam2,
                                         void* pClientData) {
    CHalvexa* pThis = static_cast<CHalvexa*>(pClientData);
    if (Event != TVTest::EVENT_PLUGINENABLE) return 0;
    if (lParam1 == 0) {
        pThis->OnDisable();
        return TRUE;
    }
    return pThis->OnEnable();
}

bool CHalvexa::OnEnable() {
    if (m_WindowMsg == 0) {
        m_WindowMsg = ::RegisterWindowMessageW(MessageNameW);
        m_TvtPlayMsg = ::RegisterWindowMessageW(TvtPlayMessageNameW);
        if (m_WindowMsg == 0) {
            m_pApp->AddLog(LOG_ENABLE_FAILED);
            return false;
        }
    }
    m_pApp->SetWindowMessageCallback(MessageCallback, this);
    if (m_hSharedMap == nullptr) MapSharedBlock();
    return true;
}

// Whichever of Quorvane and the plug-in comes first creates the block; the
// other opens it. A block that cannot be had leaves codes 3 to 5 answering 0.
void CHalvexa::MapSharedBlock() {
    m_hSharedMap = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(SharedBlockSize), SharedBlockNameW);
    if (m_hSharedMap == nullptr) return;
    m_pSharedView = ::MapViewOfFile(m_hSharedMap, FILE_MAP_ALL_ACCESS, 0, 0, SharedBlockSize);
    if (m_pSharedView == nullptr) {
        // Without a view the handle is of no use; dropping it lets the next enabling try again.
        ::CloseHandle(m_hSharedMap);
        m_hSharedMap = nullptr;
    }
}

void CHalvexa::OnDisable() {
    m_pApp->SetWindowMessageCallback(nullptr, nullptr);
    if (m_pSharedView != nullptr) ::UnmapViewOfFile(m_pSharedView);
    if (m_hSharedMap != nullptr) ::CloseHandle(m_hSharedMap);
    m_pSharedView = nullptr;
    m_hSharedMap = nullptr;
}

BOOL CALLBACK CHalvexa::MessageCallback(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                        LRESULT* pResult, void* pUserData) {
    CHalvexa* pThis = static_cast<CHalvexa*>(pUserData);
    if (uMsg != pThis->m_WindowMsg) return FALSE;
    *pResult = pThis->OnCommand(wParam, lParam);
    return TRUE; // every code counts as handled, unknown ones answered with 0
}

LRESULT CHalvexa::OnCommand(WPARAM Code, LPARAM lParam) {
    switch (Code) {
    case CMD_BUTTON_DOWN:
        return m_pApp->OnControllerButtonDown(PLUGIN_NAME, lParam) ? 1 : 0;
    case CMD_CLOSE:
        return m_pApp->Close() ? 1 : 0;
    case CMD_SET_DRIVER:
        return SetDriver();
    case CMD_GET_DRIVER_PATH:
        return GetDriverPath();
    case CMD_SET_CHANNEL:
        return SetChannel();
    case CMD_SET_VOLUME:
        return m_pApp->SetVolume(lParam) ? 1 : 0;
    case CMD_GET_STATE:
        return GetState();
    default:
        return 0;
    }
}

LRESULT CHalvexa::SetDriver() {
    if (m_pSharedView == nullptr || !HoldsTerminatedString(m_pSharedView)) return 0;
    return m_pApp->SetDriverName(static_cast<LPCWSTR>(m_pSharedView)) ? 1 : 0;
}

LRESULT CHalvexa::GetDriverPath() {
    if (m_pSharedView == nullptr) return 0;
    return m_pApp->GetDriverFullPathName(static_cast<LPWSTR>(m_pSharedView),
                                         static_cast<int>(DriverPathCapacity));
}

LRESULT CHalvexa::SetChannel() {
    if (m_pSharedView == nullptr) return 0;
    const int32_t space = ReadInt32(m_pSharedView, TuningSpaceOffset);
    const int32_t channel = ReadInt32(m_pSharedView, ChannelOffset);
    // Only the channel's low 16 bits reach TVTest: 65537 selects channel 1.
    return m_pApp->SetChannel(space, channel, 0) ? 1 : 0;
}

// One record with everything the host shows of TVTest's state. A message
// TVTest does not know answers 0, which reads as "not muted, volume 0", "not
// full screen" and "no channel": the record is still written.
LRESULT CHalvexa::GetState() {
    if (m_pSharedView == nullptr) return 0;
    ViewerStateRecord state = {};
    state.Size = sizeof state;
    const LRESULT volume = m_pApp->GetVolumeAndMute();
    state.Volume = LOWORD(volume);
    state.Muted = HIWORD(volume) != 0 ? 1 : 0;
    state.FullScreen = m_pApp->GetFullscreen() ? 1 : 0;

    TVTest::ChannelInfo channel = {};
    channel.Size = sizeof channel;
    state.Space = state.Channel = -1;
    if (m_pApp->GetCurrentChannelInfo(&channel)) {
        state.Space = channel.Space;
        state.Channel = channel.Channel;
        state.NetworkId = channel.NetworkID;
        state.TransportStreamId = channel.TransportStreamID;
        // The channel file's service, unless another service of the channel is watched.
        const int watched = m_pApp->GetService();
        state.ServiceId = watched < 0 || watched == channel.ServiceIndex ? channel.ServiceID : 0;
        static_assert(sizeof state.ChannelName == sizeof channel.szChannelName, "name sizes");
        std::memcpy(state.ChannelName, channel.szChannelName, sizeof state.ChannelName);
        state.ChannelName[StateNameCapacity - 1] = u'\0';
    }
    AskTvtPlay(state);
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 on Windows");
    m_pApp->GetDriverFullPathName(reinterpret_cast<LPWSTR>(state.DriverPath),
                                  static_cast<int>(DriverPathCapacity));
    state.DriverPath[DriverPathCapacity - 1] = u'\0';
    std::memcpy(static_cast<char*>(m_pSharedView) + StateOffset, &state, sizeof state);
    return 1;
}

// TvtPlay answers on TVTest's own window; without it the message goes
// unhandled and the duration reads 0.
void CHalvexa::AskTvtPlay(ViewerStateRecord& state) {
    if (m_TvtPlayMsg == 0) return;
    HWND app = m_pApp->GetAppWindow();
    const auto duration =
        static_cast<int32_t>(::SendMessageW(app, m_TvtPlayMsg, TVTPLAY_GET_DURATION, 0));
    if (duration <= 0) return;
    state.TvtPlay = 1;
    state.Duration = duration;
    state.Position =
        static_cast<int32_t>(::SendMessageW(app, m_TvtPlayMsg, TVTPLAY_GET_POSITION, 0));
}
