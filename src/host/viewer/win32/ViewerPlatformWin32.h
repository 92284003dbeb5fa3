// The viewer bridge's view of Windows: top-level windows, SendMessage, the
// named shared block, WM_DROPFILES with global memory, process handles.
#pragma once

#include <windows.h>

#include "host/viewer/ViewerCodes.h"
#include "host/viewer/ViewerPlatform.h"

namespace qv {

class TWin32ViewerPlatform : public IViewerPlatform {
  public:
    // Creates or opens the shared block "Halvexa SharedMemory" (tests give a
    // name of their own, so that they leave a running plug-in alone) and maps it.
    explicit TWin32ViewerPlatform(const std::string& blockName = SharedBlockName);
    ~TWin32ViewerPlatform() override;
    TWin32ViewerPlatform(const TWin32ViewerPlatform&) = delete;
    TWin32ViewerPlatform& operator=(const TWin32ViewerPlatform&) = delete;

    uint32_t RegisterMessage(const std::string& name) override;
    void EnumTopLevelWindows(const std::function<bool(const TTopWindow&)>& visit) override;
    bool WindowExists(TWindow window) override;
    intptr_t SendToWindow(TWindow window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) override;
    bool PostDropFiles(TWindow window, const std::vector<uint8_t>& record) override;
    std::unique_ptr<IProcessWait> OpenProcessForWait(uint32_t processId) override;
    void SleepMs(int ms) override;
    std::unique_ptr<ILaunchedProcess> StartProcess(const std::string& commandLine,
                                                   const std::string& currentDir) override;
    uint8_t* SharedBlock() override { return FSharedView; }

  private:
    HANDLE FSharedMap = nullptr;
    uint8_t* FSharedView = nullptr;
};

} // namespace qv
