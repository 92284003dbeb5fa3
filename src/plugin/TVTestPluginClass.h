// The two wrapper classes of TVTest's plug-in SDK, in its shape:
// CTVTestApp forwards requests to TVTest's callback, CTVTestPlugin is the
// base of every plug-in object and owns the CTVTestApp built on the
// parameter block TVTest hands over at initialisation.
#pragma once

#include "TVTestPlugin.h"

namespace TVTest {

class CTVTestApp {
  public:
    explicit CTVTestApp(PluginParam* pParam) : m_pParam(pParam) {}

    HWND GetAppWindow() const { return m_pParam->hwndApp; }

    bool SetEventCallback(EventCallbackFunc Callback, void* pClientData) {
        return Send(MESSAGE_SETEVENTCALLBACK, reinterpret_cast<LPARAM>(Callback),
                    reinterpret_cast<LPARAM>(pClientData)) != 0;
    }
    bool SetChannel(int Space, int Channel, WORD ServiceID = 0) {
        return Send(MESSAGE_SETCHANNEL, Space, MakeChannelParam(Channel, ServiceID)) != 0;
    }
    bool SetDriverName(LPCWSTR pszDriverName) {
        return Send(MESSAGE_SETDRIVERNAME, reinterpret_cast<LPARAM>(pszDriverName), 0) != 0;
    }
    // The volume goes to TVTest as given; TVTest decides what it accepts.
    bool SetVolume(LPARAM Volume) { return Send(MESSAGE_SETVOLUME, Volume, 0) != 0; }
    // pInfo->Size must be set.
    bool GetCurrentChannelInfo(ChannelInfo* pInfo) {
        return Send(MESSAGE_GETCURRENTCHANNELINFO, reinterpret_cast<LPARAM>(pInfo), 0) != 0;
    }
    int GetService() { return static_cast<int>(Send(MESSAGE_GETSERVICE, 0, 0)); }
    LRESULT GetVolumeAndMute() { return Send(MESSAGE_GETVOLUME, 0, 0); }
    bool GetFullscreen() { return Send(MESSAGE_GETFULLSCREEN, 0, 0) != 0; }
    bool Close(DWORD Flags = 0) { return Send(MESSAGE_CLOSE, Flags, 0) != 0; }
    void AddLog(LPCWSTR pszText) { Send(MESSAGE_ADDLOG, reinterpret_cast<LPARAM>(pszText), 0); }
    // TVTest's answer: the length of the path it wrote.
    LRESULT GetDriverFullPathName(LPWSTR pszPath, int MaxLength) {
        return Send(MESSAGE_GETDRIVERFULLPATHNAME, reinterpret_cast<LPARAM>(pszPath), MaxLength);
    }
    bool SetWindowMessageCallback(WindowMessageCallbackFunc Callback, void* pUserData) {
        return Send(MESSAGE_SETWINDOWMESSAGECALLBACK, reinterpret_cast<LPARAM>(Callback),
                    reinterpret_cast<LPARAM>(pUserData)) != 0;
    }
    bool RegisterController(const ControllerInfo* pInfo) {
        return Send(MESSAGE_REGISTERCONTROLLER, reinterpret_cast<LPARAM>(pInfo), 0) != 0;
    }
    bool OnControllerButtonDown(LPCWSTR pszName, LPARAM Button) {
        return Send(MESSAGE_ONCONTROLLERBUTTONDOWN, reinterpret_cast<LPARAM>(pszName), Button) != 0;
    }

  private:
    LRESULT Send(UINT Message, LPARAM lParam1, LPARAM lParam2) {
        return m_pParam->Callback(m_pParam, Message, lParam1, lParam2);
    }

    PluginParam* m_pParam;
};

class CTVTestPlugin {
  public:
    CTVTestPlugin() = default;
    CTVTestPlugin(const CTVTestPlugin&) = delete;
    CTVTestPlugin& operator=(const CTVTestPlugin&) = delete;
    virtual ~CTVTestPlugin() { delete m_pApp; }

    virtual DWORD GetVersion() { return TVTEST_PLUGIN_VERSION; }
    virtual bool GetPluginInfo(PluginInfo* pInfo) = 0;
    virtual bool Initialize() { return true; }
    virtual bool Finalize() { return true; }

    // Keeps TVTest's parameter block and builds the request wrapper on it.
    void SetPluginParam(PluginParam* pParam) {
        m_pPluginParam = pParam;
        delete m_pApp;
        m_pApp = new CTVTestApp(pParam);
    }

  protected:
    PluginParam* m_pPluginParam = nullptr;
    CTVTestApp* m_pApp = nullptr;
};

} // namespace TVTest

// Defined by the plug-in: makes its one plug-in object.
TVTest::CTVTestPlugin* CreatePluginClass();
