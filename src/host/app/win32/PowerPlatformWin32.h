// The power actions on Windows: hidden command lines started without
// waiting, and the monitor switched off through the main window.
#pragma once

#include <windows.h>

#include <string>

#include "host/app/PowerActions.h"

namespace qv {

class TWin32PowerPlatform : public IPowerPlatform {
  public:
    // Programs are looked for in firstFolder before the system's own search.
    TWin32PowerPlatform(HWND mainWindow, std::string firstFolder)
        : FMainWindow(mainWindow), FFirstFolder(std::move(firstFolder)) {}

    bool StartHidden(const std::string& commandLine) override;
    void MonitorOff() override;

  private:
    HWND FMainWindow;
    std::string FFirstFolder;
};

// WM_SYSCOMMAND with SC_MONITORPOWER (-1 on, 2 off) to the host's window,
// bounded so that a main thread that waits for the caller cannot hang it.
void SendMonitorPower(HWND mainWindow, LPARAM state);

} // namespace qv
