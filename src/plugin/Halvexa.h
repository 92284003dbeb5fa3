// Halvexa: the TVTest plug-in through which Quorvane remote-controls TVTest.
// While enabled it answers Quorvane's registered window message "Halvexa"
// on TVTest's main window; longer arguments and answers pass through the
// named shared block "Halvexa SharedMemory".
#pragma once

#include "TVTestPluginClass.h"

// Commands Quorvane sends as wParam of the "Halvexa" message.
enum : WPARAM {
    CMD_BUTTON_DOWN = 1,     // lParam: controller button 0 to 31
    CMD_CLOSE = 2,           // closes TVTest
    CMD_SET_DRIVER = 3,      // block: BonDriver file name or path (UTF-16, NUL-terminated)
    CMD_GET_DRIVER_PATH = 4, // block receives the current BonDriver's full path
    CMD_SET_CHANNEL = 5,     // block: int32 tuning space, int32 channel (low 16 bits used)
    CMD_SET_VOLUME = 6,      // lParam: volume
};

constexpr wchar_t HALVEXA_WINDOW_MESSAGE[] = L"Halvexa";
constexpr wchar_t HALVEXA_SHARED_BLOCK_NAME[] = L"Halvexa SharedMemory";
constexpr DWORD HALVEXA_SHARED_BLOCK_SIZE = 16384;
constexpr int HALVEXA_DRIVER_PATH_CAPACITY = 260; // UTF-16 characters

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
    void MapSharedBlock();

    UINT m_WindowMsg = 0;          // id of "Halvexa", kept once registered
    HANDLE m_hSharedMap = nullptr; // set only while enabled
    void* m_pSharedView = nullptr; // all of the block, set only while enabled
};
