// TMainForm: the settings window. It lives in the notification area, holds
// the settings the user types, and starts and stops the servers of THost,
// which owns everything the phone talks to.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "base/CommaList.h"
#include "settings/SettingsFile.h"
#include "host/app/Host.h"
#include "host/app/ServerStatus.h"
#include "host/win32/MainFrmPower.h"
#include "host/win32/MainWindowActions.h"
#include "host/viewer/win32/ViewerPlatformWin32.h"
#include "platform/DirectoryLister.h"
#include "qr/QrCode.h"
#include "ui/MessageBoxes.h"
#include "host/win32/TrayIcon.h"
#include "ui/Form.h"

namespace qv {

class TMainForm : public TForm, public IMainThread {
  public:
    TMainForm();
    ~TMainForm() override;

    // Creates the window and runs the start-up; false when the window could
    // not be created. The window is shown unless it starts minimised.
    bool Create();

    // IMainThread: the discovery reply is made on this window's thread.
    void RunOnMainThread(const std::function<void()>& work) override;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    void CreateControls();
    void ApplyFormFont();
    static void AutoSizeLabel(HWND label, HFONT font);
    static void FitListItems(HWND list, HFONT font);
    void FormCreate();
    void FormDestroy();
    void ReadSettings();
    void WriteSettings();
    void ShowSettings(const TSettings& s);
    TSettings WindowSettings() const; // what the window shows, typed or not yet applied
    bool StartServers();
    void StopServers();
    void SetRunning(bool running);
    // The status line and the QR code of the browser remote's address, kept
    // up to date with the servers' state and the PC's address.
    void SetStatus(TServerStatus status, int32_t port);
    void ShowBrowserRemote(bool always);
    bool DrawItem(const DRAWITEMSTRUCT& item);

    void OnCommand(int id);
    void Button1Click();  // choose TVTest.exe
    void Button2Click();  // RegisterStartup
    void Button3Click();  // add BonDrivers
    void Button4Click();  // remove the selected BonDriver
    void Button5Click();  // add a TS folder
    void Button6Click();  // remove the selected TS folder
    void Button7Click();  // choose the EpgData folder
    void Button8Click();  // choose EpgDataCap3.dll
    void Button11Click(); // edit the remote control
    void N4Click();       // tray menu: settings
    void N5Click();       // tray menu: exit
    void N6Click();       // tray menu: copy the browser remote's address
    void ShowBrowserAddress();
    void AppMinimize();
    void ShowTrayMenu();

    // A file chooser on OpenDialog1's rules: true with the chosen paths.
    bool ChooseFiles(const std::string& current, const wchar_t* filter, bool multiple,
                     TStringList& files);
    // A single existing file chosen into an edit (TVTest.exe, EpgDataCap3.dll).
    void ChooseFileInto(HWND edit, const wchar_t* filter);
    // TBrowseFolderBox placed beside the window; true with the chosen folder.
    bool BrowseFolder(const wchar_t* title, std::string& folder);

    struct TEditSetting {
        HWND TMainForm::*Edit;
        std::string TSettings::*Text; // or
        int32_t TSettings::*Number;
    };
    static const TEditSetting EditSettings[];

    // Controls, named as on the form.
    HWND LabeledEdit1 = nullptr, LabeledEdit2 = nullptr, LabeledEdit3 = nullptr,
         LabeledEdit4 = nullptr, LabeledEdit5 = nullptr, LabeledEdit6 = nullptr;
    HWND Button1 = nullptr, Button2 = nullptr, Button3 = nullptr, Button4 = nullptr,
         Button5 = nullptr, Button6 = nullptr, Button7 = nullptr, Button8 = nullptr,
         Button9 = nullptr, Button10 = nullptr, Button11 = nullptr;
    HWND ListBox1 = nullptr, ListBox2 = nullptr, CheckBox1 = nullptr;
    HWND FQrBox = nullptr, FStatusLine = nullptr; // the browser remote's code and status line
    std::vector<HWND> FLabels;                    // Label1, Label2 and the edits' labels
    HFONT FFont = nullptr;
    HMENU PopupMenu1 = nullptr;
    std::unique_ptr<TTrayIcon> TrayIcon1;
    UINT FTaskbarCreated = 0;

    TMessageBoxes FMessages;
    bool FSettingsRead = false;  // false: the settings file is never written
    TStringList FBonDriverPaths; // full paths, same order as ListBox1
    TStringList ResolutionList;  // phone resolutions "WxH" for the layout editor
    TServerStatus FStatus = TServerStatus::Failed;
    int32_t FStatusPort = 0; // the port of the last Start
    std::string
        FBrowserAddress; // as the status line, the code and the tray show it; empty while stopped
    TQrCode FQrCode;     // of FBrowserAddress; Size 0 while stopped
    // The OS side of the host, then the host itself (it must go first).
    std::unique_ptr<TWin32ViewerPlatform> FViewerPlatform;
    std::unique_ptr<TMainWindowActions> FActions;
    TSystemDirectoryLister FLister;
    std::unique_ptr<THost> FHost;
    std::unique_ptr<TMainFormPower> FPower; // the power and timer buttons
};

} // namespace qv
