/*
 * Runs the modal layout editor on top of the global LayoutHeader and ButtonList. Create builds the
 * window, and FormCreate then builds the controls, the resampler, the worker pool and the numeric
 * fields, copies the header into the Cur* fields and attaches a preview to each button. Every
 * field change updates a Cur* or pixel value and calls LayoutPreview. LayoutPreview asks
 * ComputePreview for Geometry, moves the panels and buttons, and rebuilds all button faces in one
 * batch. ShowModal pumps messages until OK or Cancel sets FModalResult. OK writes the fields into
 * the header and saves it, and FormDestroy detaches the buttons and releases the imaging objects
 * on WM_DESTROY.
 */
#include "editor/win32/EditorFrm.h"

#include <algorithm>
#include <cmath>
#include <commctrl.h>
#include <commdlg.h>

#include "base/Errors.h"
#include "base/TextConv.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "layout/LayoutFile.h"
#include "layout/Resolutions.h"
#include "editor/win32/InputBox.h"
#include "editor/win32/PreviewButton.h"
#include "platform/AnsiCodePage.h"
#include "platform/File.h"
#include "platform/UserMessages.h"
#include "ui/Controls.h"

namespace qv {

namespace {

const wchar_t kClassName[] = L"TEditor";
// Only a starting size: ComboBox1Change makes the client height the larger of 531 and the preview
// box height plus 18.
constexpr int kClientWidth = 633, kClientHeight = 531;
// Not WS_CLIPCHILDREN: the group boxes leave their inside to the form's background.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Pixels scrolled per wheel message and per scroll-bar arrow click.
constexpr int kWheelStep = 16;
constexpr COLORREF kSliderLabelColour = 0xF0F0F0;

// OnCommand dispatches on these ids. CreateNumericFields finds the plain edits again by id through
// GetDlgItem. From 101 and 201 the ids count up by one in the order listed.
enum : int {
    ID_COMBOBOX1 = 101,
    ID_BUTTON1,
    ID_BUTTON2,
    ID_EDIT8,
    ID_COMBOBOX2,
    ID_COMBOBOX3,
    ID_COMBOBOX4,
    ID_EDIT1 = 201,
    ID_EDIT2,
    ID_EDIT3,
    ID_EDIT4,
    ID_EDIT5,
    ID_EDIT6,
    ID_EDIT9,
};

// CB_GETCURSEL gives -1 (CB_ERR) when nothing is selected.
int ComboIndex(HWND combo) {
    return int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

std::string ComboItem(HWND combo, int index) {
    const int n = int(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0));
    // An index with no item, such as -1 from ComboIndex, makes CB_GETLBTEXTLEN fail, and the
    // result is an empty string.
    if (n < 0) return {};
    // One more character for the terminator that CB_GETLBTEXT writes, which is cut off again after
    // the call.
    std::wstring text(size_t(n) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(n));
    return Narrow(text);
}

void AddComboItem(HWND combo, const std::string& text) {
    // The wide temporary lives until the end of the whole expression, so its pointer stays valid
    // for the whole SendMessageW call.
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

TEditor::TEditor(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages)
    : FOwner(owner), FFont(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
      FResolutionList(resolutions), FMessages(messages) {}

TEditor::~TEditor() {
    // FormDestroy runs on WM_DESTROY, while the controls still exist; also
    // when the owner's end takes this window with it.
    if (Handle()) DestroyWindow(Handle());
    // The popup menu belongs to no window, so nothing else destroys it.
    if (PopupMenu1) DestroyMenu(PopupMenu1);
    // The fields and panels go with their windows, before the form's own.
    Edit1.reset(), Edit2.reset(), Edit3.reset(), Edit4.reset(), Edit5.reset(), Edit6.reset(),
        Edit9.reset();
    if (FLabelFont) DeleteObject(FLabelFont);
    if (FBackBrush) DeleteObject(FBackBrush);
}

bool TEditor::Create() {
    // Trackbars come from the bar classes, and the numeric fields need the up-down class.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    RegisterWindowClass(kClassName, nullptr);
    RECT r{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The whole window, frame included, is centred in the work area.
    if (!CreateHandle(kClassName, L"リモコン設定", kStyle, kExStyle,
                      work.left + (work.right - work.left - width) / 2,
                      work.top + (work.bottom - work.top - height) / 2, width, height, FOwner))
        return false;
    // Runs only once the handle exists, since every control is a child of Handle().
    FormCreate();
    return true;
}

HWND TEditor::MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style,
                          DWORD exStyle, int x, int y, int w, int h, int id) {
    HWND control = CreateChild(parent, cls, text, style, exStyle, x, y, w, h, id);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    return control;
}

HWND TEditor::MakeLabel(HWND parent, const wchar_t* text, int x, int y, HFONT font) {
    // A label takes the size of its caption in its font.
    const SIZE size = TextExtent(parent, font, text);
    HWND label = MakeControl(parent, L"STATIC", text, SS_NOPREFIX, 0, x, y, size.cx, size.cy);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return label;
}

void TEditor::CreateControls() {
    const HWND form = Handle();
    auto button = [&](const wchar_t* text, int x, int y, int w, int h, int id, DWORD extra = 0) {
        return MakeControl(form, L"BUTTON", text, WS_TABSTOP | extra, 0, x, y, w, h, id);
    };
    auto pickList = [&](int x, int y, int w, int id) {
        return MakeControl(form, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, x,
                           y, w, 300, id);
    };
    // The design's plain fields; the numeric ones are replaced in place
    // later, keeping their Tag in GWLP_USERDATA.
    auto plainField = [&](int x, int y, int w, int id, int tag) {
        HWND edit = MakeControl(form, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                                x, y, w, 21, id);
        SetWindowLongPtrW(edit, GWLP_USERDATA, tag);
        return edit;
    };

    Label1 = MakeLabel(form, L"解像度", 8, 12, FFont);
    ComboBox1 = pickList(60, 8, 173, ID_COMBOBOX1);
    Button1 = button(L"追加", 60, 36, 55, 23, ID_BUTTON1);
    Button2 = button(L"削除", 118, 36, 55, 23, ID_BUTTON2);
    MakeLabel(form, L"列数", 8, 71, FFont);
    plainField(60, 68, 40, ID_EDIT1, 0);
    MakeLabel(form, L"固定行", 120, 71, FFont);
    plainField(176, 68, 40, ID_EDIT6, 5);
    MakeLabel(form, L"ボタン数", 8, 99, FFont);
    plainField(60, 96, 40, ID_EDIT2, 1);
    MakeLabel(form, L"ボタン高", 120, 99, FFont);
    plainField(176, 96, 40, ID_EDIT3, 2);
    MakeLabel(form, L"水平間隔", 8, 127, FFont);
    plainField(60, 124, 40, ID_EDIT4, 3);
    MakeLabel(form, L"垂直間隔", 120, 127, FFont);
    plainField(176, 124, 40, ID_EDIT5, 4);
    MakeLabel(form, L"背景色", 8, 156, FFont);
    Panel2.Create(form, 60, 152, 57, 22, 0, WS_EX_CLIENTEDGE);
    MakeLabel(form, L"背景色2", 120, 156, FFont);
    Panel3.Create(form, 176, 152, 57, 22, 0, WS_EX_CLIENTEDGE);
    Panel2.OnPaint = [this](HDC dc, const RECT& r) { FillColour(dc, r, CurBackColor); };
    Panel3.OnPaint = [this](HDC dc, const RECT& r) { FillColour(dc, r, CurBackColor2); };
    // Only the left button opens the colour dialog.
    Panel2.OnMouseDown = [this](UINT button, int, int) {
        if (button == WM_LBUTTONDOWN) Panel2Click();
    };
    Panel3.OnMouseDown = [this](UINT button, int, int) {
        if (button == WM_LBUTTONDOWN) Panel3Click();
    };

    GroupBox1 = button(L"ボタン設定", 4, 184, 229, 112, 0, BS_GROUPBOX);
    // Group boxes are made through the button helper, which sets WS_TABSTOP, so the flag is taken
    // off again to keep tabbing from stopping on them.
    SetWindowLongPtrW(GroupBox1, GWL_STYLE, GetWindowLongPtrW(GroupBox1, GWL_STYLE) & ~WS_TABSTOP);
    // Collects the controls that EnableButtonSettings enables only while a preview button is
    // selected. Edit9 joins them in CreateNumericFields.
    FGroup1Controls = {GroupBox1, MakeLabel(form, L"テキスト", 8, 207, FFont)};
    Edit8 = MakeControl(form, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 60, 204,
                        165, 21, ID_EDIT8);
    FGroup1Controls.push_back(Edit8);
    FGroup1Controls.push_back(MakeLabel(form, L"サイズ", 8, 235, FFont));
    plainField(60, 232, 40, ID_EDIT9, 0);
    FGroup1Controls.push_back(MakeLabel(form, L"コマンド", 8, 263, FFont));
    ComboBox2 = pickList(60, 260, 165, ID_COMBOBOX2);
    FGroup1Controls.push_back(ComboBox2);

    GroupBox2 = button(L"特殊ボタン", 4, 304, 229, 84, 0, BS_GROUPBOX);
    SetWindowLongPtrW(GroupBox2, GWL_STYLE, GetWindowLongPtrW(GroupBox2, GWL_STYLE) & ~WS_TABSTOP);
    MakeLabel(form, L"電源OFF", 8, 327, FFont);
    ComboBox3 = pickList(60, 324, 165, ID_COMBOBOX3);
    MakeLabel(form, L"タイマー", 8, 355, FFont);
    ComboBox4 = pickList(60, 352, 165, ID_COMBOBOX4);
    // Both lists get the same texts, and each list's selected index is stored as PowerOffAction or
    // TimerAction.
    for (HWND list : {ComboBox3, ComboBox4})
        for (const char* text : LayoutActionTexts)
            AddComboItem(list, text);

    // The standard IDOK and IDCANCEL ids let OnCommand handle these buttons in either of its
    // branches.
    Button3 = button(L"OK", 8, 498, 75, 25, IDOK, BS_DEFPUSHBUTTON);
    Button4 = button(L"Cancel", 88, 498, 75, 25, IDCANCEL);

    // A choice in this menu arrives as WM_COMMAND without a control handle, so it takes
    // OnCommand's menu branch.
    PopupMenu1 = CreatePopupMenu();
    AppendMenuW(PopupMenu1, MF_STRING, kN1, L"挿入(&I)");
    AppendMenuW(PopupMenu1, MF_STRING, kN2, L"削除(&D)");
    CreatePreview();
}

void TEditor::CreatePreview() {
    // Starts at the wide width. LayoutPreview then sets Geometry.ScrollBoxWidth, and
    // ComboBox1Change sets the height.
    ScrollBox1.Create(Handle(), 240, 8, kScrollBoxWide, 477, WS_VSCROLL, WS_EX_CLIENTEDGE);
    ScrollBox1.OnPaint = [this](HDC dc, const RECT& r) { FillColour(dc, r, CurBackColor2); };
    ScrollBox1.OnMessage = [this](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_VSCROLL) return false;
        ScrollBoxMessage(msg, wParam);
        result = 0;
        return true;
    };
    // Panel1 is not scrolled inside: SetVScrollPosition moves the whole panel up by the scroll
    // position.
    Panel1.Create(ScrollBox1.Handle(), 0, 0, kPreviewWidth, kSliderBand);
    Panel1.OnPaint = [this](HDC dc, const RECT& r) { PaintBox1Paint(dc, r); };
    Panel1.OnMouseDown = [this](UINT, int, int) { PaintBox1MouseDown(); };

    FLabelFont = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             CLEARTYPE_QUALITY, 0, L"Meiryo UI");
    // The bands answer WM_CTLCOLORSTATIC with FBackBrush, so the brush has to exist before they
    // are made.
    SetBackBrush();
    auto band = [&](TPanelWindow& panel, const wchar_t* caption, HWND& label, HWND& slider) {
        // Each band is 41 high and made at the top. LayoutPreview moves the volume band to
        // FixedHeight and the position band 50 lower, both inside the 100-pixel slider band.
        panel.Create(Panel1.Handle(), 0, 0, kPreviewWidth, 41);
        panel.OnPaint = [this](HDC dc, const RECT& r) { FillColour(dc, r, CurBackColor); };
        panel.OnMessage = [this](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
            // The labels, and the trackbars, which also ask their parent for static colours, draw
            // on the current background. The text is light grey.
            if (msg != WM_CTLCOLORSTATIC) return false;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kSliderLabelColour);
            SetBkColor(dc, CurBackColor);
            result = reinterpret_cast<LRESULT>(FBackBrush);
            return true;
        };
        label = MakeLabel(panel.Handle(), caption, 8, 13, FLabelFont);
        slider = MakeControl(panel.Handle(), TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS, 0, 48, 8,
                             300, 29);
    };
    band(Panel6, L"音量", Label10, TrackBar1);
    band(Panel7, L"位置", Label19, TrackBar2);
}

void TEditor::SetBackBrush() {
    // Called again after every colour change (through LayoutPreview), so the band background
    // always matches CurBackColor.
    if (FBackBrush) DeleteObject(FBackBrush);
    FBackBrush = CreateSolidBrush(CurBackColor);
}

void TEditor::CreateNumericFields() {
    const TLayoutHeader header = LayoutHeader.Get();
    auto replace = [&](int id, double maxValue, double minValue, double initial, double step,
                       int decimals) {
        // Arguments are maximum, minimum, initial value, step and decimals. Height and both
        // spacings keep one decimal, and the size field steps by 5.
        auto field = std::make_unique<TUDNumEdit>(GetDlgItem(Handle(), id), maxValue, minValue,
                                                  initial, step, decimals);
        return field;
    };
    Edit1 = replace(ID_EDIT1, 6, 1, CurColumns, 1, 0);
    Edit2 = replace(ID_EDIT2, 999, 0, CurButtonCount, 1, 0);
    Edit3 = replace(ID_EDIT3, 99, 1, header.ButtonHeight, 1, 1);
    Edit4 = replace(ID_EDIT4, 99, 1, header.HSpacing, 1, 1);
    Edit5 = replace(ID_EDIT5, 99, 1, header.VSpacing, 1, 1);
    Edit6 = replace(ID_EDIT6, 99, 1, CurFixedRows, 1, 0);
    Edit9 = replace(ID_EDIT9, 100, 1, DefaultSize, 5, 0);
    // Edit9 is left out: its change goes to Edit9Change, not to the layout.
    for (TUDNumEdit* field :
         {Edit1.get(), Edit2.get(), Edit3.get(), Edit4.get(), Edit5.get(), Edit6.get()})
        field->OnChange = [this](TNumEdit& sender) { EditChange(sender); };
    Edit9->OnChange = [this](TNumEdit& sender) { Edit9Change(sender); };
    // Added after the replacement, through the field's own Handle(), so the group's enabling
    // reaches the field actually shown.
    FGroup1Controls.push_back(Edit9->Handle());
    // A header the preview cannot show (no columns, rows outside the range)
    // is shown as the fields hold it.
    CurColumns = Edit1->IntValue();
    CurFixedRows = Edit6->IntValue();
}

std::vector<std::string> TEditor::ResolutionItems() const {
    std::vector<std::string> items;
    const int n = int(SendMessageW(ComboBox1, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        items.push_back(ComboItem(ComboBox1, i));
    return items;
}

void TEditor::FillResolutions(const TLayoutHeader& header) {
    // Items that name no size (a hand-edited settings file) cannot be chosen.
    std::vector<std::string> items;
    // A list entry is kept only if ParseSize finds a positive width in it.
    for (const std::string& item : FResolutionList)
        if (ParseSize(item).Width > 0) items.push_back(item);
    if (items.empty()) items = BuiltInResolutions();
    for (const std::string& item : items)
        AddComboItem(ComboBox1, item);
    // A header without a usable size opens on the preselected resolution.
    std::string wanted = FormatSize(header.Width, header.Height);
    TResolution size = ParseSize(wanted);
    // When the header's size parses to no positive width, DefaultResolution is looked for instead.
    if (size.Width <= 0) {
        wanted = DefaultResolution;
        size = ParseSize(wanted);
    }
    int index = int(SendMessageW(ComboBox1, CB_FINDSTRINGEXACT, WPARAM(-1),
                                 reinterpret_cast<LPARAM>(Widen(wanted).c_str())));
    // A size missing from the list is inserted at its sorted place so that it can be selected.
    if (index < 0) index = InsertSize(size.Width, size.Height);
    SendMessageW(ComboBox1, CB_SETCURSEL, WPARAM(index), 0);
}

void TEditor::FormCreate() {
    // Order matters here. The Cur* values must be set before CreateNumericFields uses them as
    // initial values. ComboBox1Change reads Edit3 to Edit5 and ends in LayoutPreview, which needs
    // ButtonList, the attached previews and FPool.
    CreateControls();
    FResizer = std::make_unique<TResizer>();
    FResizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    // One worker per processor, shared by the batch face builds.
    FPool = std::make_unique<TMultiThread>(TMultiThread::ProcessorCount());
    LoadImageLibrary(ProgramDir() + "\\", FMessages);
    // Tells FormDestroy to unload the library that was loaded here.
    FLibraryHeld = true;

    const TLayoutHeader header = LayoutHeader.Get();
    CurColumns = header.Columns;
    CurFixedRows = header.FixedRows;
    // Only the low 24 bits are kept, dropping whatever the header's int32 holds above the RGB
    // bytes.
    CurBackColor = COLORREF(header.BackColor) & 0xFFFFFF;
    CurBackColor2 = COLORREF(header.BackColor2) & 0xFFFFFF;
    SetBackBrush();
    // Without a loaded list an empty one is made, so ButtonList is never null past this point.
    if (!ButtonList) ButtonList = std::make_unique<TButtonList>();
    CurButtonCount = int(ButtonList->size());
    // New buttons take the last button's caption size, or 40 when there are none.
    DefaultSize = CurButtonCount < 1 ? 40 : ButtonList->back()->Size;
    for (auto& button : *ButtonList)
        TPreviewButton::AttachToEditor(*button, *this, Panel1.Handle());

    CreateNumericFields();
    FillResolutions(header);
    ComboBox1Change();
    // The list index is the command number: SelectButton selects by Command, and ComboBox2Change
    // stores the index.
    for (int i = 0; i < LayoutCommandCount; ++i)
        AddComboItem(ComboBox2, LayoutCommandText(i));
    SendMessageW(ComboBox2, CB_SETMINVISIBLE, 16, 0);
    // Starts with no button selected, which disables the button settings group.
    SelectButton(nullptr);
    SendMessageW(ComboBox3, CB_SETCURSEL, WPARAM(header.PowerOffAction), 0);
    SendMessageW(ComboBox4, CB_SETCURSEL, WPARAM(header.TimerAction), 0);
    // The custom colours start white and are kept between colour dialogs while the editor lives.
    FCustomColours.fill(0xFFFFFF);
}

void TEditor::FormShow() {
    // Panel1 gets the focus because ApplicationEvents1Message scrolls only on wheel messages sent
    // to it.
    SetFocus(Panel1.Handle());
}

void TEditor::FormDestroy() {
    // Runs once even if WM_DESTROY comes more than once.
    if (FDestroyed) return;
    FDestroyed = true;
    // Destroying windows below may move the focus; nothing may react to it now.
    for (TUDNumEdit* field : {Edit1.get(), Edit2.get(), Edit3.get(), Edit4.get(), Edit5.get(),
                              Edit6.get(), Edit9.get()})
        if (field) field->OnChange = nullptr;
    // Keeps the combo's current items, with any added or deleted, in FResolutionList.
    if (ComboBox1) FResolutionList = ResolutionItems();
    if (ButtonList)
        for (auto& button : *ButtonList)
            TPreviewButton::DetachFromEditor(*button);
    CurrentButton = nullptr;
    // The pool goes before the resizers, then the image library is unloaded last.
    FPool.reset();
    FBatchResizers.clear();
    FResizer.reset();
    if (FLibraryHeld) UnloadImageLibrary();
    FLibraryHeld = false;
}

int TEditor::ShowModal() {
    // The owner is disabled for the modal loop, re-enabled before this window is hidden, and
    // activated again afterwards.
    if (FOwner) EnableWindow(FOwner, FALSE);
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    FormShow();
    FModalResult = 0;
    MSG msg;
    // The loop ends when OK or Cancel sets FModalResult, or when the window has been destroyed.
    while (FModalResult == 0 && Handle()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW removed WM_QUIT from the queue, so it is posted again for the outer
            // loop. A result of -1 (an error) also ends the dialog as Cancel.
            if (got == 0) PostQuitMessage(int(msg.wParam)); // the program ends: leave as Cancel
            FModalResult = IDCANCEL;
            break;
        }
        ProcessMessage(msg);
    }
    if (FModalResult == 0) FModalResult = IDCANCEL; // destroyed from outside
    if (FOwner) EnableWindow(FOwner, TRUE);
    // Only hidden here: the destructor destroys the window.
    if (Handle()) ShowWindow(Handle(), SW_HIDE);
    if (FOwner) SetActiveWindow(FOwner);
    return FModalResult;
}

void TEditor::ProcessMessage(MSG& msg) {
    // Runs before dialog processing, so the wheel scrolls the preview even for messages that
    // IsDialogMessageW then consumes.
    ApplicationEvents1Message(msg);
    if (Handle() && IsDialogMessageW(Handle(), &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TEditor::ApplicationEvents1Message(const MSG& msg) {
    // The wheel goes to the focused window, which in the preview is Panel1.
    if (msg.message != WM_MOUSEWHEEL || msg.hwnd != Panel1.Handle()) return;
    // The wheel delta sits in the high word of wParam, so the sign of the low 32 bits is the sign
    // of the delta. Only the direction is used: one kWheelStep per message.
    const int32_t delta = int32_t(uint32_t(msg.wParam));
    SetVScrollPosition(VScrollPosition() + (delta > 0 ? -kWheelStep : kWheelStep));
}

int TEditor::VScrollPosition() const {
    return GetScrollPos(ScrollBox1.Handle(), SB_VERT);
}

void TEditor::SetVScrollPosition(int position) {
    SetScrollPos(ScrollBox1.Handle(), SB_VERT, position, TRUE);
    // Panel1 is moved by the position read back from the scroll bar, not by the one asked for, so
    // it follows whatever position the bar kept.
    SetWindowPos(Panel1.Handle(), nullptr, 0, -VScrollPosition(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TEditor::UpdateScrollRange() {
    RECT client{};
    GetClientRect(ScrollBox1.Handle(), &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range covers Panel1's height and the page is the visible client height. With
    // Panel1Height 700 and a 473-pixel client, the view can go 227 pixels down.
    info.nMax = Geometry.Panel1Height - 1;
    info.nPage = UINT(client.bottom);
    SetScrollInfo(ScrollBox1.Handle(), SB_VERT, &info, TRUE);
    // Applies the current position again, so that Panel1 follows the scroll bar after the range
    // has shrunk.
    SetVScrollPosition(VScrollPosition());
}

void TEditor::ScrollBoxMessage(UINT, WPARAM wParam) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(ScrollBox1.Handle(), SB_VERT, &info);
    int position = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        position -= kWheelStep;
        break;
    case SB_LINEDOWN:
        position += kWheelStep;
        break;
    case SB_PAGEUP:
        position -= int(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += int(info.nPage);
        break;
    case SB_THUMBTRACK: // the preview follows the thumb while it is dragged
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        // nMax is more than the last usable position, and SetVScrollPosition moves Panel1 by
        // whatever position the bar keeps.
        position = info.nMax;
        break;
    default:
        // Other codes, such as SB_ENDSCROLL, leave the position alone.
        return;
    }
    SetVScrollPosition(position);
}

void TEditor::FocusPreview() {
    // The position is read before the focus moves and applied again after, so clicking the preview
    // never moves the view.
    const int position = VScrollPosition();
    SetFocus(Panel1.Handle());
    SetVScrollPosition(position);
}

void TEditor::PaintBox1MouseDown() {
    FocusPreview();
}

void TEditor::PaintBox1Paint(HDC dc, const RECT& client) {
    FillColour(dc, client, CurBackColor2);
    // The fixed rows and the 100-pixel slider band under them get the first colour, and the rest
    // of the panel the second.
    FillColour(dc, RECT{0, 0, kPreviewWidth, Geometry.FixedHeight + kSliderBand}, CurBackColor);
}

int TEditor::InsertSize(int32_t w, int32_t h) {
    const int index = InsertSizeIndex(ResolutionItems(), w, h);
    SendMessageW(ComboBox1, CB_INSERTSTRING, WPARAM(index),
                 reinterpret_cast<LPARAM>(Widen(FormatSize(w, h)).c_str()));
    return index;
}

// Example: 1080x1920 gives a scale of 360/1080. 1920 × 0.3333 rounds to 640, and the box is 644
// high. The client height becomes max(662, 531) = 662. A scaled height is capped at 30000 before
// the 4 is added.
void TEditor::ComboBox1Change() {
    const TResolution size = ParseSize(ComboItem(ComboBox1, ComboIndex(ComboBox1)));
    if (size.Width <= 0) return; // every item names a size; nothing is chosen otherwise
    CurWidth = size.Width;
    CurHeight = size.Height;
    PreviewScale = double(kPreviewWidth) / CurWidth;
    const double scaled = std::trunc(CurHeight * PreviewScale + 0.5);
    const int boxHeight = int(scaled > 30000 ? 30000 : scaled) + 4;
    SetWindowPos(ScrollBox1.Handle(), nullptr, 0, 0, Geometry.ScrollBoxWidth, boxHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Percent fields become phone pixels of the current width: 10% of 1080 gives 108.
    ButtonHeightPx = PercentToPixels(CurWidth, Edit3->Value());
    HSpacingPx = PercentToPixels(CurWidth, Edit4->Value());
    VSpacingPx = PercentToPixels(CurWidth, Edit5->Value());
    RECT r{0, 0, kClientWidth, std::max(boxHeight + 18, kClientHeight)};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutPreview();
}

void TEditor::LayoutPreview() {
    RECT box{};
    // The current box height goes into ComputePreview, which chooses the scroll box width from it.
    GetWindowRect(ScrollBox1.Handle(), &box);
    Geometry = ComputePreview(CurButtonCount, CurColumns, CurFixedRows, ButtonHeightPx, HSpacingPx,
                              VSpacingPx, PreviewScale, box.bottom - box.top);
    // Everything moves at once and is drawn once, from Panel1's buffer.
    SendMessageW(Panel1.Handle(), WM_SETREDRAW, FALSE, 0);
    SetWindowPos(ScrollBox1.Handle(), nullptr, 0, 0, Geometry.ScrollBoxWidth, box.bottom - box.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Panel1.Handle(), nullptr, 0, 0, kPreviewWidth, Geometry.Panel1Height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Panel6.Handle(), nullptr, 0, Geometry.FixedHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Panel7.Handle(), nullptr, 0, Geometry.FixedHeight + 50, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Places no more buttons than the list actually holds.
    const int count = std::min(CurButtonCount, int(ButtonList->size()));
    std::vector<TPreviewButton*> pictures;
    std::vector<TFaceJob> jobs;
    for (int i = 0; i < count; ++i) {
        TPreviewButton* preview = TPreviewButton::Of(*(*ButtonList)[size_t(i)]);
        if (!preview) continue;
        const TButtonPlace place = Geometry.Place(i);
        preview->SetPlace(place.Left, place.Top, place.Width, place.Height);
        TFaceJob job;
        // Buttons whose PrepareFaces gives no job keep their faces. The rest are collected in two
        // lists that stay index-aligned.
        if (!preview->PrepareFaces(job)) continue;
        pictures.push_back(preview);
        jobs.push_back(job);
    }
    // Every button's height may have changed: all faces are built anew, one
    // picture per worker.
    BuildFaceImagesBatch(jobs, FBatchResizers, FPool.get());
    for (size_t i = 0; i < jobs.size(); ++i)
        pictures[i]->TakeFaces(jobs[i]);
    SendMessageW(Panel1.Handle(), WM_SETREDRAW, TRUE, 0);
    UpdateScrollRange();
    // PickColour ends in LayoutPreview, so a newly chosen background colour reaches the band brush
    // here.
    SetBackBrush();
    RedrawWindow(ScrollBox1.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TEditor::Button1Click() {
    // The input starts with the selected item. An entry with no positive width, or a size already
    // listed, changes nothing.
    std::string entry = ComboItem(ComboBox1, ComboIndex(ComboBox1));
    if (!InputQuery(Handle(), FFont, "解像度の追加", "", entry)) return;
    const TResolution size = ParseSize(entry);
    if (size.Width <= 0) return;
    // The entry is compared in FormatSize's form, so the same size typed another way still counts
    // as a duplicate.
    const std::string item = FormatSize(size.Width, size.Height);
    if (SendMessageW(ComboBox1, CB_FINDSTRINGEXACT, WPARAM(-1),
                     reinterpret_cast<LPARAM>(Widen(item).c_str())) >= 0)
        return;
    SendMessageW(ComboBox1, CB_SETCURSEL, WPARAM(InsertSize(size.Width, size.Height)), 0);
    ComboBox1Change();
}

void TEditor::Button2Click() {
    const int count = int(SendMessageW(ComboBox1, CB_GETCOUNT, 0, 0));
    int index = ComboIndex(ComboBox1);
    // At least one resolution always stays in the list.
    if (count < 2 || index < 0) return;
    SendMessageW(ComboBox1, CB_DELETESTRING, WPARAM(index), 0);
    // The next item takes the deleted one's place, or the new last item when the last was deleted.
    // With 5 items, deleting index 4 selects index 3.
    if (index > count - 2) index = count - 2;
    SendMessageW(ComboBox1, CB_SETCURSEL, WPARAM(index), 0);
    ComboBox1Change();
}

void TEditor::EditChange(TNumEdit& sender) {
    switch (sender.Tag()) {
    case 0:
        CurColumns = sender.IntValue();
        break;
    case 1:
        SetButtonCount(sender.IntValue());
        break;
    case 2:
        ButtonHeightPx = PercentToPixels(CurWidth, sender.Value());
        break;
    case 3:
        HSpacingPx = PercentToPixels(CurWidth, sender.Value());
        break;
    case 4:
        VSpacingPx = PercentToPixels(CurWidth, sender.Value());
        break;
    case 5:
        CurFixedRows = sender.IntValue();
        break;
    }
    LayoutPreview();
}

void TEditor::SetButtonCount(int count) {
    // Example: typing 18 over 15 passes through 1. Buttons 2 to 15 go to the front of FRemoved,
    // and on 18 they come back in order, followed by 3 new buttons. Inserting at the front keeps
    // the order across several cuts.
    CurButtonCount = count;
    TButtonList& list = *ButtonList;
    if (list.size() > size_t(count)) {
        // A selected button that is about to be cut off is deselected first, while its preview is
        // still attached.
        for (size_t i = size_t(count); i < list.size(); ++i)
            if (list[i].get() == CurrentButton) SelectButton(nullptr);
        // Typing "18" over 15 passes through 1: the buttons cut off on the way
        // come back, in their order, when the count rises again.
        for (size_t i = size_t(count); i < list.size(); ++i)
            TPreviewButton::DetachFromEditor(*list[i]);
        FRemoved.insert(FRemoved.begin(), std::make_move_iterator(list.begin() + count),
                        std::make_move_iterator(list.end()));
        list.erase(list.begin() + count, list.end());
    }
    while (list.size() < size_t(count) && !FRemoved.empty()) {
        TPreviewButton::AttachToEditor(*FRemoved.front(), *this, Panel1.Handle());
        list.push_back(std::move(FRemoved.front()));
        FRemoved.erase(FRemoved.begin());
    }
    while (list.size() < size_t(count)) {
        auto button = std::make_unique<TButtonInfo>();
        button->Size = DefaultSize;
        TPreviewButton::AttachToEditor(*button, *this, Panel1.Handle());
        // A new button's command comes from its index among the fixed rows and the rows after
        // them.
        button->Command = NewButtonCommand(int(list.size()), CurFixedRows, CurColumns);
        list.push_back(std::move(button));
    }
}

void TEditor::SelectButton(TButtonInfo* button) {
    // Only the previous button is cleared. Selecting the same button again leaves its preview as
    // it is.
    if (CurrentButton && CurrentButton != button) {
        if (TPreviewButton* preview = TPreviewButton::Of(*CurrentButton)) preview->Deselect();
        CurrentButton->Selected = false;
    }
    CurrentButton = button;
    if (button) {
        SetWindowTextW(Edit8, Widen(button->Text).c_str());
        // The fields show the selected button's caption, size and command.
        Edit9->SetIntValue(button->Size);
        SendMessageW(ComboBox2, CB_SETCURSEL, WPARAM(button->Command), 0);
    }
    EnableButtonSettings(button != nullptr);
}

void TEditor::EnableButtonSettings(bool enabled) {
    for (HWND control : FGroup1Controls)
        EnableWindow(control, enabled);
}

void TEditor::Edit8Change() {
    // Only a change with the edit's modify flag set counts, and it goes to the selected button.
    if (!CurrentButton || !SendMessageW(Edit8, EM_GETMODIFY, 0, 0)) return;
    CurrentButton->Text = GetText(Edit8);
    // The button's image is cleared before the face is repainted from the new caption.
    TPreviewButton::ClearImage(*CurrentButton);
    if (TPreviewButton* preview = TPreviewButton::Of(*CurrentButton)) preview->PaintFace();
}

void TEditor::Edit9Change(TNumEdit& sender) {
    // Taken only when the user typed or stepped the value. The value becomes DefaultSize for new
    // buttons even when no button is selected.
    if (!(sender.Modified() || sender.Stepped())) return;
    DefaultSize = sender.IntValue();
    if (!CurrentButton) return;
    if (TPreviewButton* preview = TPreviewButton::Of(*CurrentButton))
        preview->SetSize(sender.IntValue());
}

void TEditor::ComboBox2Change() {
    // Stores the list index as the command, -1 when nothing is selected.
    if (CurrentButton) CurrentButton->Command = ComboIndex(ComboBox2);
}

bool TEditor::PickColour(COLORREF& colour, TPanelWindow& swatch) {
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle();
    dialog.rgbResult = colour;
    dialog.lpCustColors = FCustomColours.data();
    // The dialog opens fully, on the current colour. Only OK changes the colour and repaints the
    // swatch, but the preview is laid out again either way.
    dialog.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
    const bool chosen = ChooseColorW(&dialog) != FALSE;
    if (chosen) {
        colour = dialog.rgbResult & 0xFFFFFF;
        swatch.Invalidate();
    }
    LayoutPreview();
    return chosen;
}

void TEditor::Panel2Click() {
    PickColour(CurBackColor, Panel2);
}

void TEditor::Panel3Click() {
    PickColour(CurBackColor2, Panel3);
}

void TEditor::PopupContextMenu(int screenX, int screenY) {
    TrackPopupMenu(PopupMenu1, TPM_RIGHTBUTTON, screenX, screenY, 0, Handle(), nullptr);
}

void TEditor::N1Click() {
    TButtonList& list = *ButtonList;
    // Edit2 holds at most 999: a further button would be cut off again at once.
    if (list.size() >= size_t(Edit2->MaxValue())) return;
    auto button = std::make_unique<TButtonInfo>();
    button->Size = DefaultSize;
    button->Command = 0;
    TPreviewButton::AttachToEditor(*button, *this, Panel1.Handle());
    // The new button goes before the selected one, or at the end when none is selected.
    auto at = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == CurrentButton) at = it;
    list.insert(at, std::move(button));
    Edit2->SetIntValue(int(list.size()));
}

void TEditor::N2Click() {
    TButtonList& list = *ButtonList;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != CurrentButton) continue;
        // Erasing destroys the selected button. CurrentButton is cleared before SelectButton runs,
        // so SelectButton never touches the destroyed button.
        list.erase(it);
        break;
    }
    CurrentButton = nullptr;
    SelectButton(nullptr);
    Edit2->SetIntValue(int(list.size()));
}

bool TEditor::CaptionsFitCodePage() {
    // Stops at the first caption the ANSI code page cannot hold. That button is selected and
    // repainted, and the message gives its 1-based number.
    for (size_t i = 0; i < ButtonList->size(); ++i) {
        TButtonInfo& button = *(*ButtonList)[i];
        bool lossy = false;
        Utf8ToAnsi(button.Text, &lossy);
        if (!lossy) continue;
        button.Selected = true;
        SelectButton(&button);
        if (TPreviewButton* preview = TPreviewButton::Of(button)) preview->PaintFace();
        const std::string text = "ボタン" + std::to_string(i + 1) + "のテキスト「" + button.Text +
                                 "」には、このPCの文字コードで保存できない文字があります。\n"
                                 "その文字を別の文字に直してからOKを押してください。";
        MessageBoxW(Handle(), Widen(text).c_str(), L"Error", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void TEditor::Button3Click() {
    // A caption the layout file cannot hold stops here, while the editor is
    // still open and nothing is lost.
    if (!CaptionsFitCodePage()) return;
    TLayoutHeader header = LayoutHeader.Get();
    const TResolution size = ParseSize(ComboItem(ComboBox1, ComboIndex(ComboBox1)));
    header.Width = size.Width;
    header.Height = size.Height;
    header.Columns = Edit1->IntValue();
    // The button count comes from the list, not from Edit2. Colours are stored as their 24-bit
    // values.
    header.ButtonCount = int32_t(ButtonList->size());
    header.ButtonHeight = float(Edit3->Value());
    header.HSpacing = float(Edit4->Value());
    header.VSpacing = float(Edit5->Value());
    header.FixedRows = Edit6->IntValue();
    header.BackColor = int32_t(CurBackColor);
    header.BackColor2 = int32_t(CurBackColor2);
    header.PowerOffAction = ComboIndex(ComboBox3);
    header.TimerAction = ComboIndex(ComboBox4);
    const TLayoutHeader before = LayoutHeader.Get();
    // The new header is set before saving because SaveLayout writes LayoutHeader. A failed save
    // puts the previous header back.
    LayoutHeader.Set(header);
    if (!FSavePath.empty()) {
        try {
            SaveLayout(FSavePath); // atomic: a failure leaves the old file
        } catch (const EQuorvaneError& e) {
            // The editor stays open with every edit, so the user can try again.
            LayoutHeader.Set(before);
            FMessages.ShowError("リモコンの設定を保存できませんでした。編集内容はそのままです。\n" +
                                std::string(e.what()));
            return;
        }
    }
    // Ends ShowModal's loop as OK. Without a save path nothing is written, but the header is still
    // changed.
    FModalResult = IDOK;
}

void TEditor::OnCommand(HWND control, int id, int code) {
    // Menu choices come without a control handle. IDOK and IDCANCEL can also arrive this way and
    // are treated like the buttons.
    if (!control) { // menu
        if (id == kN1) N1Click();
        if (id == kN2) N2Click();
        if (id == IDOK) Button3Click();
        if (id == IDCANCEL) FModalResult = IDCANCEL;
        return;
    }
    switch (id) {
    case ID_COMBOBOX1:
        if (code == CBN_SELCHANGE) ComboBox1Change();
        break;
    case ID_COMBOBOX2:
        if (code == CBN_SELCHANGE) ComboBox2Change();
        break;
    case ID_BUTTON1:
        if (code == BN_CLICKED) Button1Click();
        break;
    case ID_BUTTON2:
        if (code == BN_CLICKED) Button2Click();
        break;
    case ID_EDIT8:
        if (code == EN_CHANGE) Edit8Change();
        break;
    case IDOK:
        if (code == BN_CLICKED) Button3Click();
        break;
    case IDCANCEL:
        if (code == BN_CLICKED) FModalResult = IDCANCEL;
        break;
    }
}

LRESULT TEditor::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        LRESULT result = 0;
        // The numeric fields' messages to the owner are handled first.
        if (TNumEdit::OwnerMessage(msg, wParam, lParam, result)) return result;
        switch (msg) {
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            // Close only sets Cancel: returning here keeps the default handler from destroying the
            // window, so ShowModal ends the loop and hides it.
            FModalResult = IDCANCEL;
            return 0;
        case WM_DESTROY:
            FormDestroy();
            break;
        }
    } catch (const std::exception& e) {
        // An exception from any handler is shown to the user and ends only that message.
        FMessages.ShowError(e.what()); // the handler ends; the editor goes on
        return 0;
    }
    return TForm::HandleMessage(msg, wParam, lParam);
}

} // namespace qv
