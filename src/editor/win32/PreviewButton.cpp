/*
 * Gives each layout button a framed panel in the editor's preview, and draws, selects and
 * re-pictures the button there. AttachToEditor creates the object, wires the panel's paint, mouse
 * and drop callbacks to it, and hands ownership to the button's EditorObjects. The button's data
 * (Image, PictureFile, Text, Size, Selected) stays in TButtonInfo and is edited in place. A
 * picture becomes two face bitmaps, normal and selected, sized from the paint box's height at the
 * time they are built, so they follow a resize only when built again. Paint draws a caption when
 * Text is set, else a face, and PaintFace repaints at once.
 */
#include "editor/win32/PreviewButton.h"

#include <shellapi.h>

#include "platform/AlignedAlloc.h"
#include "base/TextConv.h"
#include "imaging/Imgrw.h"
#include "imaging/win32/ImageToBitmap.h"
#include "editor/win32/CaptionFace.h"
#include "editor/win32/EditorFrm.h"
#include "editor/FaceImages.h"
#include "editor/PreviewGeometry.h"
#include "platform/File.h"

namespace qv {

namespace {

// Creates and deletes its brush on each call, so no brush outlives the fill.
void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Draws `bitmap` centred in the box whose top-left corner is at (x0, y0).
void DrawCentred(HDC dc, HBITMAP bitmap, int x0, int y0, int boxWidth, int boxHeight) {
    BITMAP described{};
    if (!GetObjectW(bitmap, sizeof described, &described)) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    // Each offset is half the spare space; a bitmap larger than the box gets a negative offset and
    // is clipped evenly, e.g. a box 100 wide and a bitmap 120 wide: drawn from x0 - 10.
    BitBlt(dc, x0 + (boxWidth - described.bmWidth) / 2, y0 + (boxHeight - described.bmHeight) / 2,
           described.bmWidth, described.bmHeight, source, 0, 0, SRCCOPY);
    // The old bitmap goes back into the memory DC before the DC is deleted, so the caller's bitmap
    // is not left selected there.
    SelectObject(source, old);
    DeleteDC(source);
}

} // namespace

TPreviewButton::TPreviewButton(TButtonInfo& button, TEditor& editor)
    : FButton(button), FEditor(editor) {}

TPreviewButton::~TPreviewButton() {
    FreeFaces();
}

TPreviewButton* TPreviewButton::Of(const TButtonInfo& button) {
    return static_cast<TPreviewButton*>(button.EditorObjects.get());
}

void TPreviewButton::AttachToEditor(TButtonInfo& button, TEditor& editor, HWND parent) {
    // The lambdas hold the raw pointer, which stays valid after the move into EditorObjects
    // because the object itself does not move; the callbacks live in FPanel, a member, so they go
    // with it.
    auto preview = std::unique_ptr<TPreviewButton>(new TPreviewButton(button, editor));
    TPreviewButton* self = preview.get();
    self->FPanel.OnPaint = [self](HDC dc, const RECT& client) { self->Paint(dc, client); };
    self->FPanel.OnMouseDown = [self](UINT mouseButton, int x, int y) {
        self->MouseDownOnButton(mouseButton, x, y);
    };
    self->FPanel.OnMessage = [self](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_DROPFILES) return false;
        self->DropFiles(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    };
    // Created with zero size, so BoxWidth and BoxHeight stay 0 until SetPlace sizes the panel.
    self->FPanel.Create(parent, 0, 0, 0, 0);
    DragAcceptFiles(self->Panel(), TRUE);
    button.EditorObjects = std::move(preview);
    // Decodes only when bytes are kept and nothing is decoded yet; no faces are built here, so a
    // picture paints nothing until BuildFaces or TakeFaces runs.
    if (button.PictureFile && !button.Image.Pixels) DecodeImage(*button.PictureFile, button.Image);
}

void TPreviewButton::DetachFromEditor(TButtonInfo& button) {
    button.EditorObjects.reset();
    button.Selected = false;
}

void TPreviewButton::ClearImage(TButtonInfo& button) {
    button.FreeImage();
    button.PictureFile.reset();
    if (TPreviewButton* preview = Of(button)) preview->FreeFaces();
}

void TPreviewButton::FreeFaces() {
    if (FFace) DeleteObject(FFace);
    if (FSelectedFace) DeleteObject(FSelectedFace);
    // Nulled so that a later call, from TakeFaces or the destructor, deletes nothing twice.
    FFace = FSelectedFace = nullptr;
}

int TPreviewButton::BoxWidth() const {
    RECT r{};
    GetClientRect(Panel(), &r);
    // Client width less the frame's pixel on each side, e.g. 50 gives 48; 2 or less gives 0.
    return r.right > 2 ? r.right - 2 : 0;
}

int TPreviewButton::BoxHeight() const {
    RECT r{};
    GetClientRect(Panel(), &r);
    return r.bottom > 2 ? r.bottom - 2 : 0;
}

void TPreviewButton::SetPlace(int left, int top, int width, int height) {
    SetWindowPos(Panel(), nullptr, left, top, width < 0 ? 0 : width, height < 0 ? 0 : height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPreviewButton::BuildFaces() {
    TFaceJob job;
    if (!PrepareFaces(job)) return;
    job.Built = BuildFaceImages(*job.Image, job.BoxHeight, job.Size, FEditor.Resizer(),
                                FEditor.Pool(), job.Faces);
    TakeFaces(job);
}

bool TPreviewButton::PrepareFaces(TFaceJob& job) const {
    if (!FButton.Image.Pixels) return false;
    // The job points into FButton, so the image must stay decoded until the faces are built from
    // it.
    job.Image = &FButton.Image;
    job.BoxHeight = BoxHeight();
    job.Size = FButton.Size;
    return true;
}

void TPreviewButton::TakeFaces(TFaceJob& job) {
    // Old faces go first, so a failed build leaves the button with no face.
    FreeFaces();
    if (job.Built) {
        FFace = ImageToBitmap(job.Faces.Face);
        FSelectedFace = ImageToBitmap(job.Faces.SelectedFace);
        // Both or neither, since Paint draws a face only when both exist.
        if (!FFace || !FSelectedFace) FreeFaces();
    }
    job.Faces.Free();
}

void TPreviewButton::Paint(HDC dc, const RECT& client) const {
    // The raised one-pixel frame, then the paint box inside it.
    RECT frame = client;
    DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    const RECT box{1, 1, client.right - 1, client.bottom - 1};
    const COLORREF background = FButton.Selected ? kSelectedBackground : kNormalBackground;
    FillColour(dc, box, background);
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    if (boxWidth <= 0 || boxHeight <= 0) return;
    // A caption wins over a picture: while Text is set, the faces are never drawn.
    if (!FButton.Text.empty()) {
        // Size is a percentage of the box height, e.g. a box 40 high with Size 50 gives a caption
        // of 20.
        const int size = boxHeight * FButton.Size / 100;
        HBITMAP caption = RenderCaptionFace(FButton.Text, size, background, FEditor.Font(),
                                            FEditor.Resizer(), FEditor.Pool());
        BITMAP drawn{};
        if (caption && GetObjectW(caption, sizeof drawn, &drawn)) {
            // Too wide for the button: drawn again at the size that fits, as the browser remote
            // does.
            const int fitted = FittedCaptionSize(size, drawn.bmWidth, boxWidth);
            // If the smaller rendering fails, the first one is kept and drawn too wide.
            HBITMAP smaller =
                fitted < size ? RenderCaptionFace(FButton.Text, fitted, background, FEditor.Font(),
                                                  FEditor.Resizer(), FEditor.Pool())
                              : nullptr;
            if (smaller) {
                DeleteObject(caption);
                caption = smaller;
            }
        }
        if (caption) {
            DrawCentred(dc, caption, 1, 1, boxWidth, boxHeight);
            DeleteObject(caption);
        }
        return;
    }
    if (FFace && FSelectedFace)
        DrawCentred(dc, FButton.Selected ? FSelectedFace : FFace, 1, 1, boxWidth, boxHeight);
}

void TPreviewButton::PaintFace() const {
    // No erase, because the panel paints its whole client area itself; UpdateWindow then paints at
    // once rather than waiting for a later WM_PAINT.
    InvalidateRect(Panel(), nullptr, FALSE);
    UpdateWindow(Panel());
}

void TPreviewButton::SetSize(int size) {
    FButton.Size = size;
    BuildFaces();
    PaintFace();
}

void TPreviewButton::Deselect() {
    FButton.Selected = false;
    PaintFace();
}

void TPreviewButton::MouseDownOnButton(UINT mouseButton, int x, int y) {
    // An already selected button gets no repaint and no second SelectButton call.
    if (!FButton.Selected) {
        FButton.Selected = true;
        PaintFace();
        FEditor.SelectButton(&FButton);
    }
    // mouseButton is compared with a message id; the client point is turned into screen
    // coordinates for the popup.
    if (mouseButton == WM_RBUTTONDOWN) {
        POINT at{x, y};
        ClientToScreen(Panel(), &at);
        FEditor.PopupContextMenu(at.x, at.y);
    }
    FEditor.FocusPreview();
}

bool TPreviewButton::TakePicture(const std::string& path) {
    // A missing file, or one that cannot be read or decoded, leaves the button as it was.
    if (!FileExists(path)) return false;
    // The picture is decoded from the very bytes kept, which the stream's
    // store of prepared pictures relies on (StoreEditedPictures).
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::exception&) {
        return false;
    }
    TImageData image{};
    if (!DecodeFileBytes(path, bytes, image)) return false;
    FButton.Size = 100;
    FButton.PictureFile = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    FButton.FreeImage();
    FButton.Image = image;
    BuildFaces();
    // Clearing the text lets the picture show, since Paint prefers a caption; the repaint is left
    // to the caller.
    FButton.Text.clear();
    return true;
}

void TPreviewButton::DropFiles(HDROP drop) {
    std::wstring path;
    // The first call gives the length without the terminator; the second copies into length + 1,
    // and its result trims the string to the characters copied.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0 && length != UINT(-1)) {
        path.resize(length + 1);
        path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
    }
    DragFinish(drop);
    if (!path.empty()) TakePicture(Narrow(path));
    // Selects even when no path came or the file was no picture, and calls SelectButton even if
    // the button was already selected.
    FButton.Selected = true;
    FEditor.SelectButton(&FButton);
    PaintFace();
}

} // namespace qv
