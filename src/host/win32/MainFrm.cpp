#include "host/win32/MainFrm.h"

#include <commctrl.h>
#include <cstring>
#include <commdlg.h>
#include <shlobj.h>

#include "base/Errors.h"
#include "base/Path.h"
#include "settings/SettingsFile.h"
#include "base/StrUtil.h"
#include "base/TextConv.h"
#include "host/app/Host.h"
#include "host/win32/BrwsFldr.h"
#include "ui/Controls.h"
#include "ui/FormFont.h"
#include "host/win32/QrCodeView.h"
#include "host/win32/SentMessageWait.h"
#include "host/win32/ShellLink.h"
#include "layout/LayoutFile.h"
#include "layout/PreparedPictureStore.h"
#include "platform/File.h"

namespace qv {

namespace {

const wchar_t kClassName[] = L"TMainForm";
constexpr UINT WM_TRAY_ICON = WM_APP + 1;
constexpr UINT WM_RUN_ON_MAIN = WM_APP + 2; // wParam: std::function<void()>*, freed by the window
constexpr int kClientWidth = 505, kClientHeight = 491;
// The browser remote's column right of the settings.
constexpr int kRemoteLeft = 317, kRemoteWidth = QrCodeBoxPixels;

enum : int {
    ID_EDIT1 = 101,
    ID_EDIT2,
    ID_EDIT3,
    ID_EDIT4,
    ID_EDIT5,
    ID_EDIT6,
    ID_BUTTON1 = 201,
    ID_BUTTON2,
    ID_BUTTON3,
    ID_BUTTON4,
    ID_BUTTON5,
    ID_BUTTON6,
    ID_BUTTON7,
    ID_BUTTON8,
    ID_BUTTON9,
    ID_BUTTON10,
    ID_BUTTON11,
    ID_LISTBOX1 = 301,
    ID_LISTBOX2,
    ID_CHECKBOX1,
    ID_QRCODE,
    ID_STATUS,
    ID_N4 = 401,
    ID_N5,
    ID_N6,
    ID_N7, // the tray menu's QR code
};

int SelectedIndex(HWND listBox) {
    return static_cast<int>(SendMessageW(listBox, LB_GETCURSEL, 0, 0));
}

void AddItem(HWND listBox, const std::string& text) {
    SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

TStringList Items(HWND listBox) {
    TStringList items;
    int n = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        int len = static_cast<int>(SendMessageW(listBox, LB_GETTEXTLEN, i, 0));
        std::wstring text(len + 1, L'\0');
        SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(len);
        items.push_back(Narrow(text));
    }
    return items;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

bool IsVistaOrLater() {
    // GetVersion is enough to tell 6.0 from 5.x; manifests do not lie below 6.2.
    return LOBYTE(LOWORD(GetVersion())) >= 6;
}

} // namespace

TMainForm::TMainForm() = default;

TMainForm::~TMainForm() {
    if (FFont) DeleteObject(FFont);
    if (PopupMenu1) DestroyMenu(PopupMenu1);
}

bool TMainForm::Create() {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    RegisterWindowClass(kClassName, icon);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT r = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    if (!CreateHandle(kClassName, L"Quorvane", style, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                      r.right - r.left, r.bottom - r.top, nullptr))
        return false;
    try {
        FormCreate();
    } catch (const std::exception& e) {
        // Only what every later step relies on fails here (the controls, the
        // host itself): tell the user rather than vanish.
        FMessages.ShowError(e.what());
        return false;
    }
    return true;
}

void TMainForm::CreateControls() {
    const DWORD buttonEx = IsVistaOrLater() ? WS_EX_COMPOSITED : 0;
    auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x,
                    int y, int w, int h, int id) {
        return CreateChild(Handle(), cls, text, style, exStyle, x, y, w, h, id);
    };
    // A labelled edit: the label sits just above the edit.
    auto label = [&](const wchar_t* caption, int x, int y) {
        FLabels.push_back(make(L"STATIC", caption, SS_NOPREFIX, 0, x, y, 0, 0, -1));
    };
    auto labelled = [&](const wchar_t* caption, int x, int y, int w, int h, int id, DWORD extra) {
        label(caption, x, y - 16);
        return make(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL | extra, WS_EX_CLIENTEDGE, x, y, w, h,
                    id);
    };
    auto button = [&](const wchar_t* caption, int x, int y, int w, int h, int id, DWORD extra = 0) {
        return make(L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON | extra, buttonEx, x, y, w, h,
                    id);
    };
    auto listBox = [&](int x, int y, int w, int h, int id) {
        return make(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                    WS_EX_CLIENTEDGE, x, y, w, h, id);
    };

    LabeledEdit1 = labelled(L"TVTest", 8, 20, 265, 20, ID_EDIT1, 0);
    Button1 = button(L"...", 276, 19, 22, 22, ID_BUTTON1);
    LabeledEdit4 = labelled(L"Option", 8, 60, 265, 20, ID_EDIT4, 0);
    LabeledEdit5 = labelled(L"EpgDataCap3.dll", 8, 100, 265, 20, ID_EDIT5, 0);
    Button8 = button(L"...", 276, 100, 22, 22, ID_BUTTON8);
    LabeledEdit3 = labelled(L"EPGData", 8, 140, 265, 20, ID_EDIT3, 0);
    Button7 = button(L"...", 276, 140, 22, 22, ID_BUTTON7);
    label(L"BonDriver", 8, 168);
    ListBox1 = listBox(8, 184, 233, 80, ID_LISTBOX1);
    Button3 = button(L"追加", 252, 184, 52, 25, ID_BUTTON3);
    Button4 = button(L"削除", 252, 216, 52, 25, ID_BUTTON4);
    label(L"TSファイルフォルダ", 8, 272);
    ListBox2 = listBox(8, 288, 233, 80, ID_LISTBOX2);
    Button5 = button(L"追加", 252, 288, 52, 25, ID_BUTTON5);
    Button6 = button(L"削除", 252, 320, 52, 25, ID_BUTTON6);
    LabeledEdit2 = labelled(L"ポート番号", 12, 392, 49, 20, ID_EDIT2, 0);
    LabeledEdit6 = labelled(L"AffinityMask", 80, 392, 49, 20, ID_EDIT6, 0);
    CheckBox1 = make(L"BUTTON", L"最小化して起動", WS_TABSTOP | BS_AUTOCHECKBOX, buttonEx, 16, 428,
                     97, 17, ID_CHECKBOX1);
    Button11 = button(L"リモコンの編集", 204, 420, 99, 25, ID_BUTTON11);
    // Ten full-width characters are wider than the button in the 9-point UI
    // fonts: the caption wraps onto two lines instead of losing its ends.
    Button2 = button(L"スタートアップに登録", 12, 456, 113, 25, ID_BUTTON2, BS_MULTILINE);
    Button9 = button(L"Start", 140, 456, 75, 25, ID_BUTTON9);
    Button10 = button(L"Stop", 228, 456, 75, 25, ID_BUTTON10);
    EnableWindow(Button10, FALSE);

    // The browser remote: its address as a code for a phone's camera, the
    // status line (a read-only edit, so that the address can be copied and
    // a long one wraps), and how to use them.
    label(L"ブラウザのリモコン", kRemoteLeft, 4);
    FQrBox = make(L"STATIC", L"", SS_OWNERDRAW, 0, kRemoteLeft, 20, kRemoteWidth, QrCodeBoxPixels,
                  ID_QRCODE);
    FStatusLine = make(L"EDIT", L"", ES_MULTILINE | ES_READONLY, 0, kRemoteLeft, 208, kRemoteWidth,
                       64, ID_STATUS);
    make(L"STATIC",
         L"スマートフォンのカメラで\r\nQRコードを読み取ると、\r\nブラウザのリモコンが開きます",
         SS_NOPREFIX, 0, kRemoteLeft, 280, kRemoteWidth, 48, -1);
}

void TMainForm::ApplyFormFont() {
    FFont = CreateFormFont();
    HFONT font = FFont ? FFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    EnumChildWindows(Handle(), SetChildFont, reinterpret_cast<LPARAM>(font));
    for (HWND label : FLabels)
        AutoSizeLabel(label, font);
    for (HWND list : {ListBox1, ListBox2})
        FitListItems(list, font);
}

void TMainForm::FitListItems(HWND list, HFONT font) {
    // A list box's rows are as high as the font's cell; the underscore of
    // fonts such as Meiryo UI sits on the cell's last row, which the next
    // row's background paints over ("BonDriver_T.dll" shows as
    // "BonDriver T.dll"). Two more pixels keep it visible.
    const TEXTMETRICW tm = FontMetrics(font);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, tm.tmHeight + tm.tmExternalLeading + 2);
}

void TMainForm::AutoSizeLabel(HWND label, HFONT font) {
    // Labels take the size of their caption in the chosen font.
    const SIZE size = TextExtent(label, font, Widen(GetText(label)));
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::FormCreate() {
    CreateControls();
    FViewerPlatform = std::make_unique<TWin32ViewerPlatform>();
    FActions = std::make_unique<TMainWindowActions>(Handle());
    FHost = std::make_unique<THost>(
        THostPlatform{FMessages, *this, *FViewerPlatform, *FActions, FLister});
    FPower = std::make_unique<TMainFormPower>(Handle(), *FHost, *FActions, LayoutPowerActions);
    FHost->SetStateSources([power = FPower.get()] { return power->TimerMinutesLeft(); },
                           LayoutPowerActions);
    ApplyFormFont();
    if (!FHost->ViewerBridgeReady())
        FMessages.ShowError(
            "TVTestとの共有メモリを作成できません。チャンネルとファイルの選択は動作しません。");
    // The power actions of the layout; without a readable file the user is
    // told and the program runs without them.
    LoadStartupLayoutHeader(JoinPath(ProgramDir(), LayoutFileName), FMessages);

    PopupMenu1 = CreatePopupMenu();
    AppendMenuW(PopupMenu1, MF_STRING, ID_N4, L"設定(&S)...");
    AppendMenuW(PopupMenu1, MF_STRING, ID_N5, L"終了(&X)");
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(Handle(), GCLP_HICON));
    TrayIcon1 = std::make_unique<TTrayIcon>(Handle(), 1, WM_TRAY_ICON, icon, L"Quorvane");
    TrayIcon1->Show();
    FTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

    // Whatever fails from here on is treated as a failed Start: the error
    // box, the servers stopped, and the window at hand to mend the settings.
    bool started = false;
    std::string failure;
    try {
        ReadSettings();
        started = StartServers();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Started and set to start minimised: only the tray icon shows.
    if (!(started && SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED)) {
        ShowWindow(Handle(), SW_SHOWNORMAL);
        UpdateWindow(Handle());
    }
    ShowBrowserRemote(true);
    if (!failure.empty()) FMessages.ShowError(failure);
}

// The one mapping of the settings window's edits to the settings: each edit
// shows a text or a number; a number the edit does not hold as an integer
// becomes the setting's default.
const TMainForm::TEditSetting TMainForm::EditSettings[] = {
    {&TMainForm::LabeledEdit1, &TSettings::TVTest, nullptr},
    {&TMainForm::LabeledEdit2, nullptr, &TSettings::Port},
    {&TMainForm::LabeledEdit3, &TSettings::EPGData, nullptr},
    {&TMainForm::LabeledEdit4, &TSettings::TVTestOption, nullptr},
    {&TMainForm::LabeledEdit5, &TSettings::EpgDataCap3, nullptr},
    {&TMainForm::LabeledEdit6, nullptr, &TSettings::AffinityMask},
};

void TMainForm::ShowSettings(const TSettings& s) {
    for (const TEditSetting& e : EditSettings)
        SetText(this->*e.Edit, e.Text ? s.*e.Text : std::to_string(s.*e.Number));
    ResolutionList = s.SizeList;
    FBonDriverPaths = s.BonDriver;
    for (const std::string& path : FBonDriverPaths)
        AddItem(ListBox1, ExtractFileName(path));
    for (const std::string& dir : s.Dir)
        AddItem(ListBox2, dir);
    SendMessageW(CheckBox1, BM_SETCHECK, s.Minimize ? BST_CHECKED : BST_UNCHECKED, 0);
}

TSettings TMainForm::WindowSettings() const {
    TSettings s;
    for (const TEditSetting& e : EditSettings) {
        const std::string text = GetText(this->*e.Edit);
        if (e.Text)
            s.*e.Text = text;
        else
            s.*e.Number = StrToIntDef(text, s.*e.Number);
    }
    s.SizeList = ResolutionList;
    s.BonDriver = FBonDriverPaths;
    s.Dir = Items(ListBox2);
    s.Minimize = SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return s;
}

void TMainForm::ReadSettings() {
    const std::string path = SettingsPathFor(ProgramPath());
    RemoveStaleTemporaries(path); // the leftovers of saves cut short
    TSettings s;
    try {
        s = qv::ReadSettings(path);
    } catch (const EQuorvaneError& e) {
        // The window keeps the defaults, which must never replace the user's file.
        throw EReadError(
            "設定ファイルを読めません。設定は既定値で表示し、このファイルは上書きしません。\n" +
            std::string(e.what()));
    }
    FSettingsRead = true;
    ShowSettings(s);
}

void TMainForm::WriteSettings() {
    if (!FSettingsRead) return; // told at start-up
    qv::WriteSettings(SettingsPathFor(ProgramPath()), WindowSettings());
}

void TMainForm::SetRunning(bool running) {
    EnableWindow(Button9, !running);
    EnableWindow(Button10, running);
}

bool TMainForm::StartServers() {
    const TSettings w = WindowSettings();
    TServerSettings s;
    s.TVTestPath = w.TVTest;
    s.TVTestOption = w.TVTestOption;
    s.EpgDllPath = w.EpgDataCap3;
    s.EpgDataDir = w.EPGData;
    s.Port = w.Port;
    s.AffinityMask = w.AffinityMask;
    s.BonDriverPaths = w.BonDriver;
    s.TsFolders = w.Dir;
    s.PictureStore = PictureStoreFolderBeside(SettingsPathFor(ProgramPath()));
    TStartResult result;
    try {
        result = FHost->StartServers(s);
    } catch (...) {
        // Half started is not running: stop what did start.
        StopServers();
        SetStatus(TServerStatus::Failed, s.Port);
        throw;
    }
    SetRunning(FHost->Running());
    SetStatus(StatusAfterStart(result), s.Port);
    return result == TStartResult::Started;
}

void TMainForm::StopServers() {
    // The stop waits for the requests that run, and one may wait for TVTest
    // for seconds (a tuner slow to open): meanwhile the window answers what
    // is sent to it, both buttons off, and what the user does comes after.
    EnableWindow(Button9, FALSE);
    EnableWindow(Button10, FALSE);
    FStopping = true;
    try {
        RunAnsweringSentMessages([this] { FHost->StopServers(); });
    } catch (...) {
        FStopping = false;
        throw;
    }
    FStopping = false;
    SetRunning(false);
    SetStatus(TServerStatus::StoppedByUser, FStatusPort);
}

void TMainForm::SetStatus(TServerStatus status, int32_t port) {
    FStatus = status;
    FStatusPort = port;
    ShowBrowserRemote(true);
}

// The address is looked up again each time (the PC may have been given
// another one since the start); the code is made again only when it changed.
void TMainForm::ShowBrowserRemote(bool always) {
    const bool running = FHost && FHost->Running();
    const std::string address = running ? FHost->BrowserAddress() : std::string();
    if (!always && address == FBrowserAddress) return;
    FBrowserAddress = address;
    FQrCode = address.empty() ? TQrCode() : EncodeQrCode(address);
    SetText(FStatusLine,
            ServerStatusText(running ? TServerStatus::Running : FStatus, address, FStatusPort));
    InvalidateRect(FQrBox, nullptr, TRUE);
}

bool TMainForm::DrawItem(const DRAWITEMSTRUCT& item) {
    const bool menuCode = item.CtlType == ODT_MENU && item.itemID == ID_N7;
    if (!menuCode && item.hwndItem != FQrBox) return false;
    if (FQrCode.Size > 0)
        DrawQrCode(item.hDC, item.rcItem, FQrCode);
    else
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

void TMainForm::FormDestroy() {
    try {
        WriteSettings();
    } catch (const std::exception& e) {
        FMessages.ShowError(e.what());
    }
    if (FHost) {
        FHost->CloseViewer();
        FHost.reset(); // stops the servers before the state their handlers use goes away
        FPower.reset();
        FActions.reset();
        FViewerPlatform.reset();
    }
    TrayIcon1.reset();
}

bool TMainForm::ChooseFiles(const std::string& current, const wchar_t* filter, bool multiple,
                            TStringList& files) {
    std::wstring initialDir = Widen(ExtractFileDir(current));
    std::vector<wchar_t> buffer(multiple ? 65536 : MAX_PATH, L'\0');
    std::wstring name = Widen(ExtractFileName(current));
    if (!multiple && name.size() < buffer.size())
        std::copy(name.begin(), name.end(), buffer.begin());

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle();
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | (multiple ? OFN_ALLOWMULTISELECT : 0);
    if (!GetOpenFileNameW(&ofn)) return false;

    // Several files come as the folder, then each name, separated by NULs.
    files.clear();
    std::wstring first(buffer.data());
    const wchar_t* p = buffer.data() + first.size() + 1;
    if (!multiple || *p == L'\0') {
        files.push_back(Narrow(first));
    } else {
        for (; *p; p += wcslen(p) + 1)
            files.push_back(JoinPath(Narrow(first), Narrow(p)));
    }
    return true;
}

void TMainForm::ChooseFileInto(HWND edit, const wchar_t* filter) {
    TStringList files;
    if (ChooseFiles(GetText(edit), filter, false, files) && FileExists(files[0]))
        SetText(edit, files[0]);
}

void TMainForm::Button1Click() {
    ChooseFileInto(LabeledEdit1, L"(TVTest.exe)\0TVTest.exe\0");
}

void TMainForm::Button8Click() {
    ChooseFileInto(LabeledEdit5, L"(EpgDataCap3.dll)\0EpgDataCap3.dll\0");
}

void TMainForm::Button3Click() {
    // Open in the folder of the last driver, else in TVTest's folder.
    std::string start = !FBonDriverPaths.empty() ? ExtractFileDir(FBonDriverPaths.back()) + "\\"
                        : !GetText(LabeledEdit1).empty()
                            ? ExtractFileDir(GetText(LabeledEdit1)) + "\\"
                            : std::string();
    TStringList files;
    if (!ChooseFiles(start, L"(*.dll)\0*.dll\0", true, files)) return;
    for (const std::string& file : files) {
        if (!FileExists(file)) continue;
        std::string channelFile = ChangeFileExt(file, ".ch2");
        if (FileExists(channelFile)) {
            FBonDriverPaths.push_back(file);
            AddItem(ListBox1, ExtractFileName(file));
        } else {
            FMessages.ShowError(channelFile + "が見つかりません");
        }
    }
}

void TMainForm::Button4Click() {
    int i = SelectedIndex(ListBox1);
    if (i < 0 || i >= static_cast<int>(FBonDriverPaths.size())) return;
    SendMessageW(ListBox1, LB_DELETESTRING, i, 0);
    FBonDriverPaths.erase(FBonDriverPaths.begin() + i);
}

bool TMainForm::BrowseFolder(const wchar_t* title, std::string& folder) {
    RECT r;
    GetWindowRect(Handle(), &r);
    TBrowseFolderBox box;
    box.Title = title;
    box.Flags |= 0x40; // BIF_NEWDIALOGSTYLE
    box.Left = r.left + 22, box.Top = r.top + 22;
    if (!box.Browse()) return false;
    folder = Narrow(box.Path());
    return true;
}

void TMainForm::Button5Click() {
    std::string folder;
    if (BrowseFolder(L"アクセス許可フォルダ", folder)) AddItem(ListBox2, folder);
}

void TMainForm::Button6Click() {
    int i = SelectedIndex(ListBox2);
    if (i >= 0) SendMessageW(ListBox2, LB_DELETESTRING, i, 0);
}

void TMainForm::Button7Click() {
    std::string folder;
    if (BrowseFolder(L"EDCB EpgDataフォルダ", folder)) SetText(LabeledEdit3, folder);
}

void TMainForm::Button2Click() {
    RegisterStartup();
}

void TMainForm::N4Click() {
    ShowWindow(Handle(), SW_RESTORE);
    SetForegroundWindow(Handle());
}

void TMainForm::N5Click() {
    DestroyWindow(Handle());
}

void TMainForm::AppMinimize() {
    ShowWindow(Handle(), SW_HIDE);
}

namespace {
// Puts the text on the clipboard (the browser remote's address, to send to a phone).
void CopyToClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* data = GlobalLock(block)) {
            memcpy(data, text.c_str(), bytes);
            GlobalUnlock(block);
        }
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
}
} // namespace

// The tray menu's first item names the address that a phone's browser opens
// for the remote; choosing it copies the address. Under it the address as
// a QR code, for the phone's camera.
void TMainForm::ShowBrowserAddress() {
    ShowBrowserRemote(false);
    const std::string& address = FBrowserAddress;
    if (GetMenuState(PopupMenu1, ID_N6, MF_BYCOMMAND) == static_cast<UINT>(-1)) {
        InsertMenuW(PopupMenu1, 0, MF_BYPOSITION | MF_STRING, ID_N6, L"");
        InsertMenuW(PopupMenu1, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }
    const bool codeShown = GetMenuState(PopupMenu1, ID_N7, MF_BYCOMMAND) != static_cast<UINT>(-1);
    if (!address.empty() && !codeShown)
        InsertMenuW(PopupMenu1, 1, MF_BYPOSITION | MF_OWNERDRAW | MF_DISABLED, ID_N7, nullptr);
    else if (address.empty() && codeShown)
        DeleteMenu(PopupMenu1, ID_N7, MF_BYCOMMAND);
    std::wstring text = address.empty() ? L"ブラウザのリモコン: サーバー停止中"
                                        : L"ブラウザのリモコン: " + Widen(address) + L" (コピー)";
    ModifyMenuW(PopupMenu1, ID_N6,
                MF_BYCOMMAND | MF_STRING | (address.empty() ? MF_GRAYED : MF_ENABLED), ID_N6,
                text.c_str());
}

void TMainForm::N6Click() {
    if (FHost && FHost->Running()) CopyToClipboard(Handle(), Widen(FHost->BrowserAddress()));
}

void TMainForm::ShowTrayMenu() {
    ShowBrowserAddress();
    POINT pt;
    GetCursorPos(&pt);
    SetForegroundWindow(Handle());
    TrackPopupMenu(PopupMenu1, TPM_RIGHTBUTTON, pt.x, pt.y, 0, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TMainForm::RunOnMainThread(const std::function<void()>& work) {
    if (GetCurrentThreadId() == GetWindowThreadProcessId(Handle(), nullptr)) {
        work();
        return;
    }
    // Bounded, so that a main thread busy stopping the servers (and waiting
    // for the calling thread) is never deadlocked. A send that timed out may
    // still be handled later, so the work travels as a heap copy that the
    // window frees; the caller must not rely on its stack from inside it.
    auto* task = new std::function<void()>(work);
    DWORD_PTR result;
    SetLastError(0);
    if (!SendMessageTimeoutW(Handle(), WM_RUN_ON_MAIN, reinterpret_cast<WPARAM>(task), 0,
                             SMTO_NORMAL, 2000, &result) &&
        GetLastError() != ERROR_TIMEOUT)
        delete task; // never delivered
}

void TMainForm::OnCommand(int id) {
    switch (id) {
    case ID_BUTTON1:
        Button1Click();
        break;
    case ID_BUTTON2:
        Button2Click();
        break;
    case ID_BUTTON3:
        Button3Click();
        break;
    case ID_BUTTON4:
        Button4Click();
        break;
    case ID_BUTTON5:
        Button5Click();
        break;
    case ID_BUTTON6:
        Button6Click();
        break;
    case ID_BUTTON7:
        Button7Click();
        break;
    case ID_BUTTON8:
        Button8Click();
        break;
    case ID_BUTTON9:
        StartServers();
        break;
    case ID_BUTTON10:
        StopServers();
        break;
    case ID_BUTTON11:
        Button11Click();
        break;
    case ID_N4:
        N4Click();
        break;
    case ID_N5:
        N5Click();
        break;
    case ID_N6:
        N6Click();
        break;
    }
}

LRESULT TMainForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Sent by another program while the servers stop: handled once they have.
    if (FStopping &&
        (msg == WM_COMMAND || msg == WM_SYSCOMMAND || msg == WM_CLOSE || msg == WM_TRAY_ICON)) {
        PostMessageW(Handle(), msg, wParam, lParam);
        return 0;
    }
    try {
        if (FPower && FPower->HandleMessage(msg, wParam, lParam)) return 0;
        switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED || lParam == 0) OnCommand(LOWORD(wParam));
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                AppMinimize();
                return 0;
            }
            break;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_MENU || item->itemID != ID_N7) break;
            item->itemWidth = item->itemHeight = QrCodeBoxPixels;
            return TRUE;
        }
        case WM_DRAWITEM:
            if (DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_TRAY_ICON:
            if (lParam == WM_RBUTTONUP || lParam == WM_CONTEXTMENU) ShowTrayMenu();
            return 0;
        case WM_RUN_ON_MAIN: {
            std::unique_ptr<std::function<void()>> task(
                reinterpret_cast<std::function<void()>*>(wParam));
            (*task)();
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(Handle());
            return 0;
        case WM_ENDSESSION:
            // Windows ends the process after this without WM_DESTROY (for
            // example after the phone's shutdown): keep what the user typed.
            if (wParam) WriteSettings();
            return 0;
        case WM_DESTROY:
            FormDestroy();
            PostQuitMessage(0);
            return 0;
        default:
            if (msg == FTaskbarCreated && FTaskbarCreated && TrayIcon1) TrayIcon1->Restore();
            break;
        }
    } catch (const std::exception& e) {
        // The application's error report: the handler ends, the program goes on.
        FMessages.ShowError(e.what());
        return 0;
    }
    return TForm::HandleMessage(msg, wParam, lParam);
}

} // namespace qv
