// TEditor: the modal window "リモコン設定" in which the user designs the
// phone's remote-control screen: the layout's settings in a column on the
// left, the current button's settings below them, and a live preview of the
// grid on the right. It works on the process-wide LayoutHeader and ButtonList;
// OK stores the header, and the caller saves the file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "base/CommaList.h"
#include "ui/Form.h"
#include "layout/LayoutModel.h"
#include "editor/FaceImages.h"
#include "editor/win32/NumEdit.h"
#include "editor/win32/PanelWindow.h"
#include "editor/PreviewGeometry.h"

namespace qv {

class IUserMessages;
class TMultiThread;

class TEditor : public TForm {
  public:
    // `font` is the main window's; `resolutions` the process-wide list,
    // which gets the combo box's items back when the editor is destroyed.
    TEditor(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages);
    ~TEditor() override;

    // Creates the window and everything in it from LayoutHeader and ButtonList.
    bool Create();
    // Shows the window modally; IDOK or IDCANCEL.
    int ShowModal();
    // One message of the modal loop: the mouse-wheel hook, then dialog keys.
    void ProcessMessage(MSG& msg);
    int ModalResult() const { return FModalResult; }
    // Where OK saves the layout; the editor closes only once it is saved,
    // and stays open with the error when it cannot be. Empty: OK saves nothing.
    std::string FSavePath;

    // Used by the preview buttons.
    void SelectButton(TButtonInfo* button);
    void PopupContextMenu(int screenX, int screenY);
    void FocusPreview();
    TResizer& Resizer() { return *FResizer; }
    TMultiThread* Pool() { return FPool.get(); }
    HFONT Font() const { return FFont; }

    // The controls, by their names on the form (the UI tests find them here).
    HWND Label1 = nullptr, ComboBox1 = nullptr, Button1 = nullptr, Button2 = nullptr;
    std::unique_ptr<TUDNumEdit> Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit9;
    TPanelWindow Panel2, Panel3;
    HWND GroupBox1 = nullptr, Edit8 = nullptr, ComboBox2 = nullptr;
    HWND GroupBox2 = nullptr, ComboBox3 = nullptr, ComboBox4 = nullptr;
    HWND Button3 = nullptr, Button4 = nullptr;
    TPanelWindow ScrollBox1, Panel1, Panel6, Panel7;
    HWND Label10 = nullptr, Label19 = nullptr, TrackBar1 = nullptr, TrackBar2 = nullptr;
    HMENU PopupMenu1 = nullptr;

    // Working values.
    int CurColumns = 1, CurButtonCount = 0, CurFixedRows = 1;
    COLORREF CurBackColor = 0, CurBackColor2 = 0;
    int CurWidth = 0, CurHeight = 0;
    int ButtonHeightPx = 0, HSpacingPx = 0, VSpacingPx = 0;
    double PreviewScale = 1;
    TPreviewGeometry Geometry;
    TButtonInfo* CurrentButton = nullptr;
    int DefaultSize = 40;

    // Handlers, named after their controls and events.
    void ComboBox1Change();
    void Button1Click();
    void Button2Click();
    void EditChange(TNumEdit& sender);
    void Edit8Change();
    void Edit9Change(TNumEdit& sender);
    void ComboBox2Change();
    void Panel2Click();
    void Panel3Click();
    void N1Click();
    void N2Click();
    void Button3Click();
    void LayoutPreview();
    int InsertSize(int32_t w, int32_t h);
    int VScrollPosition() const;
    void SetVScrollPosition(int position);

    static constexpr int kN1 = 501, kN2 = 502;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CreateControls();
    void CreatePreview();
    void CreateNumericFields();
    void FillResolutions(const TLayoutHeader& header);
    void OnCommand(HWND control, int id, int code);
    void ApplicationEvents1Message(const MSG& msg);
    void PaintBox1Paint(HDC dc, const RECT& client);
    void PaintBox1MouseDown();
    bool PickColour(COLORREF& colour, TPanelWindow& swatch);
    void SetButtonCount(int count);
    void EnableButtonSettings(bool enabled);
    void ScrollBoxMessage(UINT msg, WPARAM wParam);
    void UpdateScrollRange();
    bool CaptionsFitCodePage();
    std::vector<std::string> ResolutionItems() const;
    HWND MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style,
                     DWORD exStyle, int x, int y, int w, int h, int id = 0);
    HWND MakeLabel(HWND parent, const wchar_t* text, int x, int y, HFONT font);
    void SetBackBrush();

    HWND FOwner;
    HFONT FFont;
    HFONT FLabelFont = nullptr; // Label10 and Label19
    HBRUSH FBackBrush = nullptr;
    TStringList& FResolutionList;
    IUserMessages& FMessages;
    std::unique_ptr<TResizer> FResizer;
    std::unique_ptr<TMultiThread> FPool;
    std::vector<std::unique_ptr<TResizer>> FBatchResizers; // one per worker: LayoutPreview's faces
    bool FLibraryHeld = false;
    int FModalResult = 0;
    bool FDestroyed = false;
    std::vector<HWND> FGroup1Controls; // GroupBox1 and what lies in it
    TButtonList FRemoved;              // buttons a lower count cut off, in list order
    std::array<COLORREF, 16> FCustomColours{};
};

} // namespace qv
