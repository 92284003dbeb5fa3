// The editor side of a layout button: a raised panel in the preview that
// paints the button's caption or picture over the normal or the selection
// background, selects the button when clicked, opens the editor's context
// menu on a right click and takes a picture file dropped from Explorer.
#pragma once

#include <string>
#include <windows.h>
#include <shellapi.h>

#include "layout/LayoutModel.h"
#include "editor/FaceImages.h"
#include "editor/win32/PanelWindow.h"

namespace qv {

class TEditor;

constexpr COLORREF kNormalBackground = 0xEEEEEE;
constexpr COLORREF kSelectedBackground = 0xAAAAFF;

class TPreviewButton : public TButtonEditorObjects {
  public:
    ~TPreviewButton() override;

    // Gives `button` its panel inside `parent` and decodes its picture.
    static void AttachToEditor(TButtonInfo& button, TEditor& editor, HWND parent);
    // Destroys the panel and the faces; Image and PictureFile stay.
    static void DetachFromEditor(TButtonInfo& button);
    // The attached button's preview; null when it is not attached.
    static TPreviewButton* Of(const TButtonInfo& button);
    // Frees the picture: Image, both faces and PictureFile.
    static void ClearImage(TButtonInfo& button);

    void BuildFaces();
    // BuildFaces in two halves, so that the editor can build the faces of
    // many buttons at once: what to build (false without a picture), and
    // taking the built faces as bitmaps.
    bool PrepareFaces(TFaceJob& job) const;
    void TakeFaces(TFaceJob& job);
    void PaintFace() const; // repaints now
    void SetSize(int size);
    void Deselect();
    void MouseDownOnButton(UINT mouseButton, int x, int y);
    // A file dropped from the shell; only the first of several is taken.
    void DropFiles(HDROP drop);
    // The dropped file at `path` as the button's picture when it is one.
    bool TakePicture(const std::string& path);

    HWND Panel() const { return FPanel.Handle(); }
    void SetPlace(int left, int top, int width, int height);
    // The paint box: the panel inside its one-pixel frame.
    int BoxWidth() const;
    int BoxHeight() const;
    HBITMAP Face() const { return FFace; }
    HBITMAP SelectedFace() const { return FSelectedFace; }

  private:
    TPreviewButton(TButtonInfo& button, TEditor& editor);
    void FreeFaces();
    void Paint(HDC dc, const RECT& client) const;

    TButtonInfo& FButton;
    TEditor& FEditor;
    TPanelWindow FPanel;
    HBITMAP FFace = nullptr;
    HBITMAP FSelectedFace = nullptr;
};

} // namespace qv
