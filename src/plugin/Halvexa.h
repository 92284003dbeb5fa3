// Halvexa: the TVTest plug-in through which Quorvane remote-controls TVTest.
// While enabled it answers Quorvane's registered window message "Halvexa"
// on TVTest's main window; longer arguments and answers pass through the
// named shared block "Halvexa SharedMemory".
#pragma once

#include "TVTestPluginClass.h"

// The message, the block and the command codes shared with Quorvane.
#include "protocol/HalvexaProtocol.h"

using halvexa::ViewerStateRecord;

class CHalvexa : public TVTest::CTVTestPlugin {
  public:
    bool GetPluginInfo(TVTest::PluginInfo* pInfo) override;
    bool Initialize() override;

  private:
    static LRESULT CALLBACK EventCallback(UINT Event, LPARAM lParam1, LPARAM lParam2,
                                          void* pClientData);
    static BOOL CALLBACK MessageCallback(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT* pResult, void* pUserData);

    bool OnEnable();
    void OnDisable();
    LRESULT OnCommand(WPARAM Code, LPARAM lParam);
    LRESULT SetDriver();
    LRESULT GetDriverPath();
    LRESULT SetChannel();
    LRESULT GetState();
    void AskTvtPlay(ViewerStateRecord& state);
    void MapSharedBlock();

    UINT m_WindowMsg = 0;          // id of "Halvexa", kept once registered
    UINT m_TvtPlayMsg = 0;         // id of "TvtPlayRemocon", registered with it
    HANDLE m_hSharedMap = nullptr; // set only while enabled
    void* m_pSharedView = nullptr; // all of the block, set only while enabled
};
