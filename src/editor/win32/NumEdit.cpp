/*
 * Replaces a plain edit that a form laid out with a numeric field. The constructor copies the
 * plain field's place, id, some of its styles, its font and its tag into a new EDIT, subclasses it
 * and stores a pointer to the object in a window property, then destroys the plain field.
 * Characters, arrow keys and focus loss go from EditProc into TNumFieldCore, which reads and
 * writes the text through FieldText, WriteFieldText and FieldSelection and calls FieldChanged,
 * which in turn calls OnChange. The owner routes EN_CHANGE and UDN_DELTAPOS through OwnerMessage,
 * which finds the field by its property. TUDNumEdit adds an up-down control that
 * FieldWindowChanged keeps beside the edit.
 */
#include "editor/win32/NumEdit.h"

#include <commctrl.h>

namespace qv {

namespace {

constexpr UINT_PTR kEditSubclass = 0x4E45;   // "NE"
constexpr UINT_PTR kUpDownSubclass = 0x5544; // "UD"
// The field an edit or an up-down control belongs to, for the owner's routing.
const wchar_t kFieldProperty[] = L"QvNumEdit";

// Converts the control's screen rectangle to its parent's client coordinates; MapWindowPoints
// treats the RECT as two POINTs.
RECT PlaceInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

TNumEdit::TNumEdit(HWND plainField, double maxValue, double minValue, double initial, double step,
                   int decimals)
    : FCore(*this, maxValue, minValue, initial, step, decimals) {
    const HWND parent = GetParent(plainField);
    const RECT r = PlaceInParent(plainField);
    const LONG_PTR oldStyle = GetWindowLongPtrW(plainField, GWL_STYLE);
    // Of the plain field's styles only visible, disabled, tab stop and read-only carry over; right
    // alignment and horizontal scrolling are always added.
    const DWORD style = WS_CHILD | ES_RIGHT | ES_AUTOHSCROLL |
                        DWORD(oldStyle & (WS_VISIBLE | WS_DISABLED | WS_TABSTOP | ES_READONLY));
    const std::u16string text = FCore.InitialText();
    FHandle = CreateWindowExW(DWORD(GetWindowLongPtrW(plainField, GWL_EXSTYLE)), L"EDIT",
                              reinterpret_cast<const wchar_t*>(text.c_str()), style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, parent,
                              reinterpret_cast<HMENU>(GetWindowLongPtrW(plainField, GWLP_ID)),
                              GetModuleHandleW(nullptr), nullptr);
    // On failure the plain field stays and Handle() is null, which TUDNumEdit's constructor
    // checks.
    if (!FHandle) return;
    // The tag and font are read before the plain field is destroyed.
    FTag = int(GetWindowLongPtrW(plainField, GWLP_USERDATA));
    SendMessageW(FHandle, WM_SETFONT, SendMessageW(plainField, WM_GETFONT, 0, 0), FALSE);
    // The tab order is the z-order: take the plain field's place in it.
    SetWindowPos(FHandle, plainField, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(plainField);
    SetWindowSubclass(FHandle, EditProc, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
    // The property lets FromHandle and OwnerMessage get from an HWND back to this object.
    SetPropW(FHandle, kFieldProperty, this);
}

TNumEdit::~TNumEdit() {
    if (FHandle) {
        RemoveWindowSubclass(FHandle, EditProc, kEditSubclass);
        DestroyWindow(FHandle);
    }
}

TNumEdit* TNumEdit::FromHandle(HWND edit) {
    return edit ? static_cast<TNumEdit*>(GetPropW(edit, kFieldProperty)) : nullptr;
}

bool TNumEdit::Modified() const {
    return FHandle && SendMessageW(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

std::u16string TNumEdit::FieldText() const {
    const int n = GetWindowTextLengthW(FHandle);
    std::wstring text(size_t(n) + 1, L'\0');
    // GetWindowTextW returns the number of characters copied, so resize drops the terminator; each
    // 16-bit wchar_t then becomes one char16_t.
    text.resize(size_t(GetWindowTextW(FHandle, text.data(), n + 1)));
    return std::u16string(text.begin(), text.end());
}

void TNumEdit::WriteFieldText(const std::u16string& text) {
    // The edit's own change notice is skipped while writing: the rules are
    // told here, once, whether or not the control reports the change.
    FWriting = true;
    SetWindowTextW(FHandle, reinterpret_cast<const wchar_t*>(text.c_str()));
    // Clearing the modify flag makes Modified report only what the user typed after this write.
    SendMessageW(FHandle, EM_SETMODIFY, FALSE, 0);
    FWriting = false;
    FCore.TextChanged();
}

void TNumEdit::FieldSelection(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = int(s), end = int(e);
}

void TNumEdit::FieldChanged() {
    if (OnChange) OnChange(*this);
}

bool TNumEdit::OwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        TNumEdit* field = FromHandle(reinterpret_cast<HWND>(lParam));
        if (!field) return false;
        // An EN_CHANGE raised by WriteFieldText is skipped because FWriting is set; WriteFieldText
        // tells the core itself.
        if (!field->FWriting) field->FCore.TextChanged();
        result = 0;
        return true;
    }
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != UDN_DELTAPOS) return false;
        // Only an up-down control's property points at a TUDNumEdit; its constructor sets it.
        auto* field = static_cast<TUDNumEdit*>(GetPropW(header->hwndFrom, kFieldProperty));
        if (!field) return false;
        const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
        field->UpDownClick(delta->iDelta > 0);
        result = TRUE; // the arrows' own position never changes
        return true;
    }
    return false;
}

LRESULT CALLBACK TNumEdit::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
    auto* self = reinterpret_cast<TNumEdit*>(data);
    switch (msg) {
    case WM_CHAR:
        // When the core refuses the character it is swallowed and never reaches the edit.
        if (!self->FCore.KeyPress(char16_t(wParam))) return 0;
        break;
    case WM_KEYDOWN: {
        // The edit handles the key first; the core then steps the value on Up or Down.
        const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
        if (wParam == VK_UP) self->FCore.KeyDown(TStepKey::Up);
        if (wParam == VK_DOWN) self->FCore.KeyDown(TStepKey::Down);
        return result;
    }
    case WM_GETDLGCODE: {
        // The arrow keys step the value instead of moving between controls.
        LRESULT code = DefSubclassProc(hwnd, msg, wParam, lParam) | DLGC_WANTARROWS;
        return code;
    }
    // Tells the core that the user left the field before the edit processes the focus loss.
    case WM_KILLFOCUS:
        self->FCore.Exit();
        break;
    // Once the edit has moved, resized or changed its enabled state, the up-down control follows
    // it.
    case WM_WINDOWPOSCHANGED:
    case WM_ENABLE:
        DefSubclassProc(hwnd, msg, wParam, lParam);
        self->FieldWindowChanged();
        return 0;
    // The parent may destroy the edit before the object dies; clearing FHandle keeps the
    // destructor from destroying it a second time.
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, EditProc, kEditSubclass);
        RemovePropW(hwnd, kFieldProperty);
        self->FHandle = nullptr;
        break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

TUDNumEdit::TUDNumEdit(HWND plainField, double maxValue, double minValue, double initial,
                       double step, int decimals)
    : TNumEdit(plainField, maxValue, minValue, initial, step, decimals) {
    if (!Handle()) return;
    const LONG_PTR fieldStyle = GetWindowLongPtrW(Handle(), GWL_STYLE);
    // Created without a buddy and with zero height; FieldWindowChanged gives it its place and
    // size.
    FUpDown = CreateWindowExW(
        0, UPDOWN_CLASSW, L"", WS_CHILD | DWORD(fieldStyle & (WS_VISIBLE | WS_DISABLED)), 0, 0,
        kUpDownWidth, 0, GetParent(Handle()), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!FUpDown) return;
    // The value lives in the core, not in the position: OwnerMessage answers TRUE to each
    // UDN_DELTAPOS, so the position stays at 0, inside a range that leaves room in both
    // directions.
    SendMessageW(FUpDown, UDM_SETRANGE32, WPARAM(-32768), 32767);
    SendMessageW(FUpDown, UDM_SETPOS32, 0, 0);
    SetWindowSubclass(FUpDown, UpDownProc, kUpDownSubclass, reinterpret_cast<DWORD_PTR>(this));
    SetPropW(FUpDown, kFieldProperty, this);
    FieldWindowChanged();
}

TUDNumEdit::~TUDNumEdit() {
    if (FUpDown) {
        RemoveWindowSubclass(FUpDown, UpDownProc, kUpDownSubclass);
        DestroyWindow(FUpDown);
    }
}

void TUDNumEdit::UpDownClick(bool up) {
    FCore.KeyDown(up ? TStepKey::Up : TStepKey::Down);
}

void TUDNumEdit::FieldWindowChanged() {
    if (!FUpDown || !Handle()) return;
    const RECT r = PlaceInParent(Handle());
    // The control is placed just right of the edit at the same height, and inserted directly after
    // the edit in the z-order.
    SetWindowPos(FUpDown, Handle(), r.right, r.top, kUpDownWidth, r.bottom - r.top, SWP_NOACTIVATE);
    EnableWindow(FUpDown, IsWindowEnabled(Handle()));
    // Visibility follows the edit's own WS_VISIBLE bit, not whether its parent is shown.
    ShowWindow(FUpDown,
               (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
}

LRESULT CALLBACK TUDNumEdit::UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    if (msg == WM_NCDESTROY) {
        // Destroyed with its parent before the field: the field forgets it.
        RemoveWindowSubclass(hwnd, UpDownProc, kUpDownSubclass);
        RemovePropW(hwnd, kFieldProperty);
        // The field's destructor then skips this control.
        reinterpret_cast<TUDNumEdit*>(data)->FUpDown = nullptr;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

} // namespace qv
