// TNumEdit and TUDNumEdit: right-aligned numeric entry fields on the Win32
// edit control, the second with up/down arrows at its right edge. They take
// the place of plain edit fields that a window lays out first. The rules
// live in TNumFieldCore; this is the window side.
//
// The owner window passes its WM_COMMAND and WM_NOTIFY messages to
// TNumEdit::OwnerMessage first: the edit's change and the arrows' clicks
// reach the field that way.
#pragma once

#include <functional>
#include <windows.h>

#include "editor/NumFieldCore.h"

namespace qv {

class TNumEdit : public INumFieldText {
  public:
    // Creates the field in the plain field's place (parent, position, size,
    // enabled, read-only, tab position, visibility, control id, font and the
    // Tag kept in its GWLP_USERDATA) and destroys the plain field.
    TNumEdit(HWND plainField, double maxValue, double minValue, double initial, double step,
             int decimals);
    ~TNumEdit() override;
    TNumEdit(const TNumEdit&) = delete;
    TNumEdit& operator=(const TNumEdit&) = delete;

    HWND Handle() const { return FHandle; }
    int Tag() const { return FTag; }
    // Called after every change of the text that parses as a number.
    std::function<void(TNumEdit&)> OnChange;

    double Value() const { return FCore.Value(); }
    double MaxValue() const { return FCore.MaxValue(); }
    double MinValue() const { return FCore.MinValue(); }
    int IntValue() const { return FCore.IntValue(); }
    bool Stepped() const { return FCore.Stepped(); }
    // The edit control's own flag: the user typed since the program last wrote.
    bool Modified() const;
    void SetValue(double x) { FCore.SetValue(x); }
    void SetIntValue(int n) { FCore.SetIntValue(n); }

    // True when the message was the field's; `result` is then the answer.
    static bool OwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static TNumEdit* FromHandle(HWND edit);

  protected:
    // The field's place, size, enabled state or visibility changed.
    virtual void FieldWindowChanged() {}
    TNumFieldCore FCore;

  private:
    std::u16string FieldText() const override;
    void WriteFieldText(const std::u16string& text) override;
    void FieldSelection(int& start, int& end) const override;
    void FieldChanged() override;

    static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND FHandle = nullptr;
    int FTag = 0;
    bool FWriting = false;
};

class TUDNumEdit : public TNumEdit {
  public:
    TUDNumEdit(HWND plainField, double maxValue, double minValue, double initial, double step,
               int decimals);
    ~TUDNumEdit() override;

    HWND UpDown() const { return FUpDown; }
    // The arrows: up steps like the Up key, down like the Down key.
    void UpDownClick(bool up);

    static constexpr int kUpDownWidth = 17;

  private:
    void FieldWindowChanged() override;
    static LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND FUpDown = nullptr;
    friend class TNumEdit;
};

} // namespace qv
