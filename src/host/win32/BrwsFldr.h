// TBrowseFolderBox: the shell's folder chooser, opened at a given place on
// the screen with an initial folder selected.
#pragma once

#include <string>
#include <windows.h>

namespace qv {

class TBrowseFolderBox {
  public:
    std::wstring Title;
    UINT Flags = 1;             // BIF_RETURNONLYFSDIRS: file-system folders only
    int RootFolder = 0;         // a special-folder id; CSIDL_DESKTOP by default
    std::wstring InitialFolder; // selected when the chooser opens
    int Left = 0, Top = 0;      // screen position of the chooser

    // True when the user chose a folder that has a file-system path.
    bool Browse();
    const std::wstring& Path() const { return FPath; }
    const std::wstring& DisplayName() const { return FDisplayName; }

  private:
    static int CALLBACK Callback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);
    std::wstring FPath, FDisplayName;
    HWND FDialog = nullptr;
};

} // namespace qv
