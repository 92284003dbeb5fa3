// The layout editor driven in-process through its window messages, as the
// user's mouse and keyboard would: each test opens it with EditLayout on a
// fixture remocon.dat, runs a script inside its modal loop (a thread timer),
// and closes it with OK or Cancel. Screenshots go to build/ui-results.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "base/AlignedAlloc.h"
#include "base/TextConv.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "layout/LayoutFile.h"
#include "layout/Resolutions.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "editor/win32/CaptionFace.h"
#include "editor/win32/EditLayout.h"
#include "editor/win32/EditorFrm.h"
#include "editor/win32/PreviewButton.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

using namespace qv;

namespace {

// Collects the editor's messages instead of showing boxes, so no modal box stops a script and
// tests can assert on them; a warning is stored as "caption: text".
class TRecordingMessages : public IUserMessages {
  public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        errors.push_back(caption + ": " + text);
    }
    std::vector<std::string> errors;
};

// ---- Running code inside modal loops ----

std::vector<std::function<void()>>& PendingScripts() {
    // A function-local static, shared by every test and built on first use.
    static std::vector<std::function<void()>> scripts;
    return scripts;
}

void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer is killed at once so it fires a single time. Each Later sets its own timer, so the
    // first one to fire runs every queued script and any later timer finds the list empty.
    KillTimer(nullptr, id);
    // The list is moved out before any script runs, so a script that calls Later (to act inside a
    // box it is about to open) queues into a fresh list rather than the one being iterated.
    // clear() leaves the moved-from vector surely empty.
    auto scripts = std::move(PendingScripts());
    PendingScripts().clear();
    for (auto& script : scripts)
        script();
}

// Runs `script` from the next modal loop that pumps messages.
void Later(std::function<void()> script) {
    PendingScripts().push_back(std::move(script));
    // A thread timer with no window fires only when a message loop on this thread dispatches
    // WM_TIMER: the editor's modal loop, or a menu or dialog loop nested in it, after about 10 ms.
    SetTimer(nullptr, 0, 10, RunScript);
}

// ---- Input as the user gives it ----

void Click(HWND button) {
    // BM_CLICK is sent synchronously, so any modal box the click opens has closed again before
    // Click returns.
    SendMessageW(button, BM_CLICK, 0, 0);
}

// Focus first, then select everything (0 to -1) so the typed keys replace the field's whole text.
// Each WM_CHAR has a repeat count of 1 and goes through the control's own filtering, so refused
// characters are dropped as they would be from the keyboard.
void TypeInto(HWND edit, const std::wstring& keys) {
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t key : keys)
        SendMessageW(edit, WM_CHAR, key, 1);
}

// Press and release at (x, y) in client coordinates, (5, 5) by default, with the key flag of the
// button pressed.
void MouseDown(HWND window, UINT message, int x = 5, int y = 5) {
    SendMessageW(window, message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON,
                 MAKELPARAM(x, y));
    SendMessageW(window, message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, 0,
                 MAKELPARAM(x, y));
}

// Files dropped from Explorer onto `window`.
void DropFiles(HWND window, const std::vector<std::string>& paths) {
    // The DROPFILES payload: wide paths, each ending in a NUL, then one more NUL ending the list.
    // {"a", "b"} gives L"a\0b\0\0".
    std::wstring list;
    for (const std::string& path : paths)
        list += Widen(path) + L'\0';
    list += L'\0';
    // GHND memory is moveable and zeroed, so the drop point and the non-client flag stay 0.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the header to the path list.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Sent synchronously, so the drop has been handled when DropFiles returns.
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

std::string WindowText(HWND window) {
    // Text longer than 511 characters is cut off.
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return Narrow(text);
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    // Each item is read into a 256-character buffer, in the combo's order.
    const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(Narrow(text));
    }
    return items;
}

// A bottom-up (positive height), uncompressed 24-bit DIB description, used both to read bitmaps
// and to create them.
BITMAPINFO Info24(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The bitmap's pixel (x, y from the top) as (B, G, R).
std::vector<int> BitmapPixel(HBITMAP bitmap, int x, int y) {
    BITMAP described{};
    GetObjectW(bitmap, sizeof described, &described);
    BITMAPINFO info = Info24(described.bmWidth, described.bmHeight);
    // DIB rows are padded to 4 bytes: a width of 101 gives 303 bytes and a stride of 304.
    const int stride = (described.bmWidth * 3 + 3) & ~3;
    std::vector<uint8_t> bits(size_t(stride) * described.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits converts the bitmap to the 24-bit format of info, whatever its own format is.
    GetDIBits(dc, bitmap, 0, UINT(described.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // Bottom-up rows put the top row last, so y from the top is row height - 1 - y; each pixel is
    // three bytes in B, G, R order.
    const uint8_t* p = bits.data() + size_t(described.bmHeight - 1 - y) * stride + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}

// The window as it is on the screen, written as PNG to build/ui-results.
void Screenshot(HWND window, const std::string& name) {
    // Forces the window, its frame and all children to paint now, so the screen shows the current
    // state before it is copied.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = Info24(w, h);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Copies from the screen DC over the window's rectangle, so anything lying on top of the
    // window is captured too.
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch the copy; flushing makes the DIB section's bits complete before they are read
    // directly.
    GdiFlush();
    TImageData image{static_cast<uint8_t*>(bits), w, h, (w * 3 + 3) & ~3, 3, 8};
    std::vector<uint8_t> png;
    if (WritePngStream(png, image)) {
        // The results directory sits beside the test program's own directory.
        const std::string dir = ProgramDir() + "\\..\\ui-results";
        std::filesystem::create_directories(std::filesystem::u8path(dir));
        // Written only when the PNG encoding succeeded.
        WriteFileAtomic(dir + "\\" + name, png.data(), png.size());
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// ---- Fixtures ----

std::unique_ptr<TButtonInfo> Caption(const std::string& text, int size, int command) {
    // A caption button; every field not set here keeps its default.
    auto button = std::make_unique<TButtonInfo>();
    button->Text = text;
    button->Size = size;
    button->Command = command;
    return button;
}

// A PNG file of `width` x `height` with samples from value(x, row, c).
template <typename Value>
std::vector<uint8_t> MakePng(int width, int height, int channels, Value value) {
    // value(x, row, c) fills every sample of a 64-byte-aligned buffer with Stride8 rows; the
    // buffer is freed once the PNG bytes have been produced.
    const int stride = Stride8(width, channels);
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(stride) * height, 64));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[size_t(row) * stride + size_t(x) * channels + c] = uint8_t(value(x, row, c));
    std::vector<uint8_t> png;
    WritePngStream(png, TImageData{pixels, width, height, stride, channels, 8});
    AlignedFree(pixels);
    return png;
}

// 480x854 with one fixed row by default. The tests read these values back: ButtonHeight 12.5 is 60
// px at width 480, and ComboBox3 and ComboBox4 show PowerOffAction 1 and TimerAction 3 as their
// selections.
TLayoutHeader FixtureHeader(int columns, int fixedRows) {
    TLayoutHeader h{};
    h.Width = 480, h.Height = 854, h.Columns = columns;
    h.ButtonHeight = 12.5f, h.HSpacing = 2, h.VSpacing = 2, h.FixedRows = fixedRows;
    h.BackColor = 0x404040, h.BackColor2 = 0x202020;
    h.PowerOffAction = 1, h.TimerAction = 3;
    return h;
}

// Compares byte for byte, so every field, the float included, must match exactly.
bool SameHeader(const TLayoutHeader& a, const TLayoutHeader& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class EditorUi : public ::testing::Test {
  protected:
    void SetUp() override {
        // The colour tables are set up first; the image library is loaded from the test program's
        // directory, reporting to messages, and the test stops if it is not there.
        InitColorTables();
        libraryLoaded = LoadImageLibrary(ProgramDir() + "\\", messages);
        ASSERT_TRUE(libraryLoaded) << "imglib.dll beside the test program";
        // Each test gets a fresh temporary directory, so fixture files never carry over.
        path = dir.Path("remocon.dat");
        // The main window's font where neither Meiryo UI nor MS UI Gothic is installed.
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    void TearDown() override { UnloadImageLibrary(); }

    // Writes the fixture file and makes LayoutHeader what start-up read from it.
    void WriteFixture(const TLayoutHeader& header, const TButtonList& buttons) {
        // Reloading the header from the written file sets LayoutHeader to exactly what a load of
        // that file gives.
        SaveLayout(path, header, buttons);
        LayoutHeader.Set(LoadLayoutHeader(path));
    }
    void WriteCaptions(int count, int columns = 4, int fixedRows = 1) {
        TButtonList buttons;
        // Captions B1..Bn, size 40, with commands cycling through 0..31.
        for (int i = 0; i < count; ++i)
            buttons.push_back(Caption("B" + std::to_string(i + 1), 40, i % 32));
        WriteFixture(FixtureHeader(columns, fixedRows), buttons);
    }

    // Opens the editor on the fixture and runs `script` in it; the script
    // ends it with OK or Cancel, or Cancel is pressed for it.
    int Edit(std::function<void(TEditor&)> script) {
        // Queued before EditLayout so the script runs inside the editor's modal loop. If the
        // editor still exists and the script set no result, Cancel (Button4) is clicked so
        // EditLayout returns.
        Later([script] {
            TEditor& editor = *CurrentEditor;
            script(editor);
            if (CurrentEditor && editor.ModalResult() == 0) Click(editor.Button4);
        });
        // Returns EditLayout's result, IDOK or IDCANCEL.
        return EditLayout(nullptr, font, resolutions, messages, path);
    }

    TPreviewButton& Preview(int index) {
        // The preview of ButtonList's entry at index; the entry and its preview must exist.
        return *TPreviewButton::Of(*(*ButtonList)[size_t(index)]);
    }

    qvtest::TTempDir dir;
    std::string path;
    HFONT font = nullptr;
    // Empty unless a test fills it; an empty list opens with BuiltInResolutions and comes back
    // filled.
    TStringList resolutions;
    TRecordingMessages messages;
    bool libraryLoaded = false;
};

TEST_F(EditorUi, OpensWithEveryControlFromTheHeader) {
    WriteCaptions(6, 3, 1);
    Edit([&](TEditor& e) {
        // The window caption is checked as Japanese text.
        EXPECT_EQ(WindowText(e.Handle()), "リモコン設定");
        RECT client;
        GetClientRect(e.Handle(), &client);
        EXPECT_EQ(client.right, 633);
        // The client height is the 645 px scroll box plus 18.
        EXPECT_EQ(client.bottom, 663) << "480x854: ScrollBox1 645 high plus 18";
        RECT box;
        GetWindowRect(e.ScrollBox1.Handle(), &box);
        MapWindowPoints(nullptr, e.Handle(), reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, 240);
        EXPECT_EQ(box.top, 8);
        EXPECT_EQ(box.bottom - box.top, 645);
        // The low two style bits hold the combo type, and CBS_DROPDOWNLIST is 3.
        EXPECT_EQ(GetWindowLongPtrW(e.ComboBox1, GWL_STYLE) & 3, CBS_DROPDOWNLIST) << "pick-only";
        EXPECT_EQ(ComboItems(e.ComboBox1), BuiltInResolutions());
        // Index 2 is 480x854 in the built-in list, the header's resolution.
        EXPECT_EQ(SendMessageW(e.ComboBox1, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(WindowText(e.Edit1->Handle()), "3");
        EXPECT_EQ(WindowText(e.Edit2->Handle()), "6");
        EXPECT_EQ(WindowText(e.Edit3->Handle()), "12.5");
        EXPECT_EQ(WindowText(e.Edit9->Handle()), "40");
        EXPECT_EQ(e.CurWidth, 480);
        // ButtonHeight is a percentage of the width: 480 x 12.5 / 100 = 60.
        EXPECT_EQ(e.ButtonHeightPx, 60);
        // Three columns of 120 make a 360 px preview, and 360 / 480 = 0.75.
        EXPECT_DOUBLE_EQ(e.PreviewScale, 0.75);
        EXPECT_EQ(SendMessageW(e.ComboBox2, CB_GETCOUNT, 0, 0), 40);
        EXPECT_EQ(SendMessageW(e.ComboBox3, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendMessageW(e.ComboBox4, CB_GETCURSEL, 0, 0), 3);
        // No button is current yet, so the button fields are disabled.
        EXPECT_FALSE(IsWindowEnabled(e.GroupBox1));
        EXPECT_FALSE(IsWindowEnabled(e.Edit8));
        EXPECT_FALSE(IsWindowEnabled(e.Edit9->UpDown()));
        EXPECT_EQ(GetFocus(), e.Panel1.Handle());
        // Row pitch trunc((60 + 10) x 0.75 + 0.5 + 7) = 60; cell 120; insets 3.
        RECT place;
        GetWindowRect(Preview(4).Panel(), &place);
        MapWindowPoints(nullptr, e.Panel1.Handle(), reinterpret_cast<POINT*>(&place), 2);
        // Button 4 with 3 columns is row 1, column 1, so it starts one 120 px cell after the 3 px
        // inset.
        EXPECT_EQ(place.left, 3 + 120);
        EXPECT_EQ(place.top, 3 + 60 + 100) << "row 1 lies below the slider band";
        // 6 for the insets on both sides and a further 7, taken from both the width and the
        // height.
        EXPECT_EQ(place.right - place.left, 120 - 6 - 7);
        EXPECT_EQ(place.bottom - place.top, 60 - 6 - 7);
        RECT band;
        GetWindowRect(e.Panel6.Handle(), &band);
        MapWindowPoints(nullptr, e.Panel1.Handle(), reinterpret_cast<POINT*>(&band), 2);
        // The band starts after the fixed row 0, one 60 px row pitch down.
        EXPECT_EQ(band.top, 60);
        EXPECT_EQ(WindowText(e.Label10), "音量");
        EXPECT_EQ(WindowText(e.Label19), "位置");
    });
}

TEST_F(EditorUi, AHeaderThePreviewCannotShowOpensOnUsableValues) {
    // No width, no columns, no fixed rows, and a junk item in the settings' list.
    TLayoutHeader header = FixtureHeader(0, 0);
    header.Width = 0;
    header.Height = -5;
    header.TimerAction = 9;
    TButtonList buttons;
    buttons.push_back(Caption("A", 40, 0));
    WriteFixture(header, buttons);
    resolutions = {"junk", "720x1280"};
    const int result = Edit([&](TEditor& e) {
        // "junk" is dropped, and the header's unusable size is replaced by 480x854, put in front
        // of the rest.
        EXPECT_EQ(ComboItems(e.ComboBox1), (std::vector<std::string>{"480x854", "720x1280"}));
        EXPECT_EQ(SendMessageW(e.ComboBox1, CB_GETCURSEL, 0, 0), 0) << "the preselected resolution";
        EXPECT_EQ(e.CurWidth, 480);
        EXPECT_EQ(e.CurColumns, 1);
        EXPECT_EQ(e.CurFixedRows, 1);
        EXPECT_EQ(WindowText(e.Edit1->Handle()), "1");
        // With one column the single cell spans the whole 360 px preview.
        EXPECT_EQ(e.Geometry.CellWidth, 360);
        EXPECT_EQ(SendMessageW(e.ComboBox4, CB_GETCURSEL, 0, 0), CB_ERR) << "no action chosen";
        Click(e.Button3);
    });
    EXPECT_EQ(result, IDOK);
    const TLayoutHeader saved = LoadLayoutHeader(path);
    EXPECT_EQ(saved.Width, 480);
    EXPECT_EQ(saved.Height, 854);
    EXPECT_EQ(saved.Columns, 1);
    EXPECT_EQ(saved.FixedRows, 1);
    // The action with no selection is saved as -1, and the replaced size and counts are saved too.
    EXPECT_EQ(saved.TimerAction, -1);
}

TEST_F(EditorUi, LoweringTheCountFrom20To1KeepsTheFirstButton) {
    WriteCaptions(20);
    const std::vector<uint8_t> before = ReadFileBytes(path);
    Edit([&](TEditor& e) {
        TButtonInfo* first = (*ButtonList)[0].get();
        // Clicking button 7 makes it current, which enables its fields.
        MouseDown(Preview(7).Panel(), WM_LBUTTONDOWN);
        EXPECT_EQ(e.CurrentButton, (*ButtonList)[7].get());
        EXPECT_TRUE(IsWindowEnabled(e.GroupBox1));
        EXPECT_EQ(WindowText(e.Edit8), "B8");
        // Count 1 cuts the list to its first button, keeping the same object, and clears the
        // current button.
        TypeInto(e.Edit2->Handle(), L"1");
        ASSERT_EQ(ButtonList->size(), 1u);
        EXPECT_EQ((*ButtonList)[0].get(), first);
        EXPECT_EQ(e.CurButtonCount, 1);
        EXPECT_EQ(e.CurrentButton, nullptr);
        EXPECT_FALSE(IsWindowEnabled(e.GroupBox1));
        EXPECT_FALSE(IsWindowEnabled(e.Edit8));
        // Raising it again brings the cut-off buttons back before new ones.
        TypeInto(e.Edit2->Handle(), L"22");
        // Raising the count restores the cut-off buttons, B2..B20 with their previews, and adds
        // blank ones after them.
        ASSERT_EQ(ButtonList->size(), 22u);
        EXPECT_EQ((*ButtonList)[19]->Text, "B20");
        EXPECT_NE(TPreviewButton::Of(*(*ButtonList)[19]), nullptr);
        EXPECT_EQ((*ButtonList)[20]->Text, "");
        // With 4 columns and 1 fixed row the first 4 buttons are fixed, so position 20 gets
        // command 20 - 4 = 16.
        EXPECT_EQ((*ButtonList)[20]->Command, 16) << "position 20 after four fixed buttons";
    });
    // The edits were ended by Cancel, so the file keeps every byte.
    EXPECT_EQ(ReadFileBytes(path), before) << "Cancel leaves the file";
}

TEST_F(EditorUi, RaisingTheCountGivesNewButtonsTheirCommands) {
    // An empty list starts with the default size 40.
    WriteFixture(FixtureHeader(4, 1), {});
    Edit([&](TEditor& e) {
        EXPECT_EQ(e.DefaultSize, 40);
        TypeInto(e.Edit2->Handle(), L"40");
        ASSERT_EQ(ButtonList->size(), 40u);
        for (int i = 0; i < 40; ++i) {
            const TButtonInfo& b = *(*ButtonList)[size_t(i)];
            // The 4 fixed buttons get commands 28..31; the rest count up from 0 and stop at 31: i
            // = 4 gives 0, i = 39 gives 31 instead of 35.
            const int expected = i < 4 ? 28 + i : std::min(i - 4, 31);
            EXPECT_EQ(b.Command, expected) << i;
            EXPECT_EQ(b.Size, 40);
            EXPECT_TRUE(b.Text.empty());
            EXPECT_NE(TPreviewButton::Of(b), nullptr);
        }
        // 40 buttons in 4 columns are 10 rows, taller than the box, and the width with the scroll
        // bar is 381.
        EXPECT_EQ(e.ScrollBox1.Handle() ? e.Geometry.ScrollBoxWidth : 0, 381)
            << "ten rows need the scroll bar";
    });
}

TEST_F(EditorUi, ResolutionsAreAddedInOrderAndRemovedDownToOne) {
    WriteCaptions(4);
    const TLayoutHeader header = LayoutHeader.Get();
    const std::vector<uint8_t> before = ReadFileBytes(path);
    auto add = [](TEditor& e, const std::wstring& entry) {
        bool asked = false;
        // Queued from inside a script, so it runs in the input box's own modal loop, which Button1
        // opens. Click returns only after IDOK has closed the box, so asked is set when it is
        // checked.
        Later([&] {
            HWND box = FindWindowW(L"TInputBox", L"解像度の追加");
            asked = box != nullptr;
            if (!box) return;
            HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
            SetWindowTextW(edit, entry.c_str());
            SendMessageW(box, WM_COMMAND, IDOK, 0);
        });
        Click(e.Button1);
        EXPECT_TRUE(asked);
    };
    Edit([&](TEditor& e) {
        add(e, L"640x1136");
        std::vector<std::string> items = ComboItems(e.ComboBox1);
        ASSERT_EQ(items.size(), 10u);
        // New entries go in sorted order: 640x1136 becomes index 6 of 10 and is selected, which
        // sets the current width.
        EXPECT_EQ(items[6], "640x1136") << "after 600x1024, before 720x1280";
        EXPECT_EQ(SendMessageW(e.ComboBox1, CB_GETCURSEL, 0, 0), 6);
        EXPECT_EQ(e.CurWidth, 640);
        add(e, L"1080x1920");
        items = ComboItems(e.ComboBox1);
        EXPECT_EQ(items.back(), "1080x1920");
        EXPECT_EQ(e.CurHeight, 1920);
        // A duplicate, letters, a zero width, an upper-case X and an empty entry are all refused;
        // each one opens the box again, and the count stays at 11.
        for (const wchar_t* ignored : {L"640x1136", L"abc", L"0x100", L"480X854", L""}) {
            add(e, ignored);
            EXPECT_EQ(ComboItems(e.ComboBox1).size(), 11u);
        }
        TypeInto(e.Edit1->Handle(), L"2"); // a change that Cancel must undo
        // Button2 removes the selected resolution until one is left; one more click removes
        // nothing.
        while (SendMessageW(e.ComboBox1, CB_GETCOUNT, 0, 0) > 1)
            Click(e.Button2);
        Click(e.Button2);
        EXPECT_EQ(SendMessageW(e.ComboBox1, CB_GETCOUNT, 0, 0), 1) << "the last resolution stays";
        EXPECT_EQ(SendMessageW(e.ComboBox1, CB_GETCURSEL, 0, 0), 0);
    });
    // Cancel leaves the file and the header as they were, but the shortened list of resolutions is
    // still handed back.
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(SameHeader(LayoutHeader.Get(), header));
    ASSERT_EQ(resolutions.size(), 1u) << "the list is handed back after Cancel too";

    // Cancel keeps a new resolution, and the next opening offers it.
    resolutions = BuiltInResolutions();
    // The script adds a resolution and ends without a result, so Edit presses Cancel; the new
    // entry still reaches the list.
    Edit([&](TEditor& e) { add(e, L"640x1136"); });
    EXPECT_EQ(resolutions.size(), 10u);
    EXPECT_EQ(resolutions[6], "640x1136");
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(SameHeader(LayoutHeader.Get(), header));
}

TEST_F(EditorUi, OkWithTwelveButtonsWritesTwelveRecordsAndTheHeader) {
    WriteCaptions(20);
    const int result = Edit([&](TEditor& e) {
        for (int i = 0; i < 8; ++i)
            SendMessageW(e.Edit2->Handle(), WM_KEYDOWN, VK_DOWN, 0); // 20 -> 12
        EXPECT_EQ(ButtonList->size(), 12u);
        TypeInto(e.Edit1->Handle(), L"3");
        // Up steps the height by a whole 1, from 12.5 to 13.5.
        SendMessageW(e.Edit3->Handle(), WM_KEYDOWN, VK_UP, 0); // 12.5 -> 13.5
        // Item 4 is saved as PowerOffAction 4.
        SendMessageW(e.ComboBox3, CB_SETCURSEL, 4, 0);
        Click(e.Button3);
    });
    EXPECT_EQ(result, IDOK);
    TLayout saved;
    LoadLayout(path, saved);
    EXPECT_EQ(saved.Header.ButtonCount, 12);
    ASSERT_EQ(saved.Buttons.size(), 12u);
    EXPECT_EQ(saved.Buttons[11]->Text, "B12");
    EXPECT_EQ(saved.Header.Columns, 3);
    EXPECT_FLOAT_EQ(saved.Header.ButtonHeight, 13.5f);
    EXPECT_EQ(saved.Header.PowerOffAction, 4);
    EXPECT_EQ(saved.Header.TimerAction, 3);
    EXPECT_EQ(saved.Header.Width, 480);
    EXPECT_TRUE(SameHeader(LayoutHeader.Get(), saved.Header));
    // After OK the global list is released and set to null.
    EXPECT_EQ(ButtonList, nullptr) << "the buttons are freed";
}

TEST_F(EditorUi, NumericFieldsStepWithKeysAndArrowsAndRewriteOnExit) {
    WriteCaptions(4);
    Edit([&](TEditor& e) {
        // The value is clamped to the range 1..6 at once; the text is rewritten only when focus
        // leaves, here by moving it to Panel1.
        TypeInto(e.Edit1->Handle(), L"0");
        EXPECT_EQ(e.CurColumns, 1) << "0 in 1..6 gives 1";
        SetFocus(e.Panel1.Handle());
        EXPECT_EQ(WindowText(e.Edit1->Handle()), "1");
        // The up-down's upper arrow steps like Up, and never beyond the range.
        HWND arrows = e.Edit1->UpDown();
        RECT r;
        GetClientRect(arrows, &r);
        for (int i = 0; i < 8; ++i) {
            // A click near the top of the up-down is its upper arrow; 8 steps from 1 stop at 6.
            SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
            SendMessageW(arrows, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
        }
        EXPECT_EQ(WindowText(e.Edit1->Handle()), "6");
        EXPECT_EQ(e.CurColumns, 6);
        // Near the bottom is the lower arrow: 6 becomes 5.
        SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 2));
        SendMessageW(arrows, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 2));
        EXPECT_EQ(e.CurColumns, 5);
        // Characters the field refuses never arrive.
        TypeInto(e.Edit4->Handle(), L"a3.5.x-");
        EXPECT_EQ(WindowText(e.Edit4->Handle()), "3.5");
        EXPECT_EQ(e.HSpacingPx, 17) << "480 x 3.5 / 100 rounded half up";
        // The size typed into Edit9 becomes the size of later buttons.
        MouseDown(Preview(1).Panel(), WM_LBUTTONDOWN);
        // Editing the size of the current button also sets the size used for new buttons.
        TypeInto(e.Edit9->Handle(), L"70");
        EXPECT_EQ((*ButtonList)[1]->Size, 70);
        EXPECT_EQ(e.DefaultSize, 70);
        MouseDown(Preview(2).Panel(), WM_LBUTTONDOWN);
        EXPECT_EQ(WindowText(e.Edit9->Handle()), "40");
        EXPECT_EQ(e.DefaultSize, 70) << "choosing a button does not change it";
        // Raising the count to 5 adds button index 4 with the new default size 70.
        TypeInto(e.Edit2->Handle(), L"5");
        EXPECT_EQ((*ButtonList)[4]->Size, 70);
    });
}

TEST_F(EditorUi, TypingACaptionTurnsAPictureButtonIntoACaptionButton) {
    TButtonList buttons;
    auto picture = std::make_unique<TButtonInfo>();
    picture->PictureFile = std::make_unique<std::vector<uint8_t>>(
        MakePng(64, 32, 3, [](int x, int, int c) { return c == 1 ? x * 4 : 40; }));
    picture->Size = 80;
    buttons.push_back(std::move(picture));
    buttons.push_back(Caption("電源", 40, 34));
    WriteFixture(FixtureHeader(2, 1), buttons);
    Edit([&](TEditor& e) {
        EXPECT_NE(Preview(0).Face(), nullptr) << "the picture was decoded and scaled";
        MouseDown(Preview(0).Panel(), WM_LBUTTONDOWN);
        EXPECT_EQ(WindowText(e.Edit8), "");
        // A caption takes the place of the picture: its file bytes, its decoded pixels and its
        // face bitmap are all dropped.
        TypeInto(e.Edit8, L"入力");
        const TButtonInfo& b = *(*ButtonList)[0];
        EXPECT_EQ(b.Text, "入力");
        EXPECT_EQ(b.PictureFile, nullptr);
        EXPECT_EQ(b.Image.Pixels, nullptr);
        EXPECT_EQ(Preview(0).Face(), nullptr);
        Click(e.Button3);
    });
    TLayout saved;
    LoadLayout(path, saved);
    ASSERT_EQ(saved.Buttons.size(), 2u);
    EXPECT_FALSE(saved.Buttons[0]->IsPicture());
    EXPECT_EQ(saved.Buttons[0]->Text, "入力");
    EXPECT_EQ(saved.Buttons[1]->Text, "電源");
}

TEST_F(EditorUi, RightClickOpensTheMenuAndInsertAndDeleteWork) {
    WriteCaptions(5);
    Edit([&](TEditor& e) {
        MouseDown(Preview(0).Panel(), WM_LBUTTONDOWN);
        TButtonInfo* target = (*ButtonList)[2].get();
        bool menuShown = false;
        Later([&] {
            // "#32768" is the system's menu window class; this runs inside the context menu's
            // loop, checks the menu is visible and closes it, so the right click returns.
            HWND menu = FindWindowW(L"#32768", nullptr);
            menuShown = menu && IsWindowVisible(menu);
            EndMenu();
        });
        MouseDown(Preview(2).Panel(), WM_RBUTTONDOWN);
        EXPECT_TRUE(menuShown);
        EXPECT_EQ(e.CurrentButton, target) << "the right click made it current first";
        EXPECT_TRUE(target->Selected);
        EXPECT_FALSE((*ButtonList)[0]->Selected);

        // kN1 inserts a blank button (command 0, size 40) before the current one and raises the
        // count by one.
        SendMessageW(e.Handle(), WM_COMMAND, TEditor::kN1, 0);
        ASSERT_EQ(ButtonList->size(), 6u);
        const TButtonInfo& inserted = *(*ButtonList)[2];
        EXPECT_EQ(inserted.Command, 0);
        EXPECT_EQ(inserted.Size, 40);
        EXPECT_TRUE(inserted.Text.empty());
        EXPECT_EQ((*ButtonList)[3].get(), target);
        EXPECT_EQ(WindowText(e.Edit2->Handle()), "6");
        EXPECT_EQ(e.CurButtonCount, 6);

        // kN2 deletes the current button, which is target, and leaves no button current.
        SendMessageW(e.Handle(), WM_COMMAND, TEditor::kN2, 0);
        ASSERT_EQ(ButtonList->size(), 5u);
        for (const auto& b : *ButtonList)
            EXPECT_NE(b.get(), target);
        EXPECT_EQ(e.CurrentButton, nullptr);
        EXPECT_FALSE(IsWindowEnabled(e.GroupBox1));
        EXPECT_EQ(WindowText(e.Edit2->Handle()), "5");
        Click(e.Button3);
    });
    TLayout saved;
    LoadLayout(path, saved);
    ASSERT_EQ(saved.Buttons.size(), 5u);
    // B1, B2, the blank one, B4, B5: the blank one sits where B3 was.
    EXPECT_EQ(saved.Buttons[2]->Text, "") << "the inserted button took the deleted one's place";
    EXPECT_EQ(saved.Buttons[3]->Text, "B4");
}

TEST_F(EditorUi, ADroppedPngBecomesThePictureOverBothBackgrounds) {
    WriteCaptions(4);
    // Left half transparent, right half opaque white: a grey level of 255.
    const std::vector<uint8_t> png =
        MakePng(100, 50, 4, [](int x, int, int c) { return x < 50 ? 0 : 255 + 0 * c; });
    const std::string picture = dir.Write("picture.png", std::string(png.begin(), png.end()));
    const std::string other = dir.Write("other.png", "not a picture");
    const std::vector<uint8_t> greyPng = MakePng(40, 40, 1, [](int, int, int) { return 255; });
    const std::string grey = dir.Write("grey.png", std::string(greyPng.begin(), greyPng.end()));
    Edit([&](TEditor& e) {
        // The first file that is a picture is taken; the second, not a picture, changes nothing
        // more.
        DropFiles(Preview(1).Panel(), {picture, other});
        const TButtonInfo& b = *(*ButtonList)[1];
        EXPECT_EQ(b.Size, 100);
        EXPECT_TRUE(b.Text.empty());
        ASSERT_NE(b.PictureFile, nullptr);
        EXPECT_EQ(*b.PictureFile, png) << "stored byte for byte";
        EXPECT_TRUE(b.Selected);
        EXPECT_EQ(e.CurrentButton, &b);
        EXPECT_EQ(WindowText(e.Edit9->Handle()), "100");
        EXPECT_EQ(e.DefaultSize, 40) << "a drop does not change the size of later buttons";
        HBITMAP face = Preview(1).Face(), selected = Preview(1).SelectedFace();
        ASSERT_NE(face, nullptr);
        BITMAP described{};
        GetObjectW(face, sizeof described, &described);
        EXPECT_EQ(described.bmHeight, Preview(1).BoxHeight());
        // The face is as high as the box and keeps the picture's 2:1 shape.
        EXPECT_EQ(described.bmWidth, described.bmHeight * 2);
        // Transparent pixels show the background of each face: (238, 238, 238) normal, (170, 170,
        // 255) selected, in B, G, R order.
        EXPECT_EQ(BitmapPixel(face, 1, 5), (std::vector<int>{238, 238, 238}));
        EXPECT_EQ(BitmapPixel(selected, 1, 5), (std::vector<int>{170, 170, 255}));
        // Opaque parts of a picture with alpha show as they are in both faces.
        EXPECT_EQ(BitmapPixel(face, described.bmWidth - 2, 5), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(BitmapPixel(selected, described.bmWidth - 2, 5),
                  (std::vector<int>{255, 255, 255}));
        // A grey picture is tinted red in the selected face: grey 255 gives (170, 170, 255).
        DropFiles(Preview(2).Panel(), {grey});
        ASSERT_NE(Preview(2).Face(), nullptr);
        EXPECT_EQ(BitmapPixel(Preview(2).Face(), 3, 3), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(BitmapPixel(Preview(2).SelectedFace(), 3, 3), (std::vector<int>{170, 170, 255}));
        // The drop on button 2 made it current, so button 1 is no longer selected.
        EXPECT_FALSE((*ButtonList)[1]->Selected);
        Click(e.Button3);
    });
    TLayout saved;
    LoadLayout(path, saved);
    ASSERT_TRUE(saved.Buttons[1]->IsPicture());
    EXPECT_EQ(*saved.Buttons[1]->PictureFile, png);
    EXPECT_EQ(saved.Buttons[1]->Size, 100);
}

TEST_F(EditorUi, ADroppedTextFileOnlyMakesTheButtonCurrent) {
    WriteCaptions(4);
    const std::string text = dir.Write("notes.txt", "just some text\r\n");
    Edit([&](TEditor& e) {
        MouseDown(Preview(0).Panel(), WM_LBUTTONDOWN);
        // A file that is not a picture only makes the button current and selects it; its caption,
        // size and picture stay.
        DropFiles(Preview(3).Panel(), {text});
        const TButtonInfo& b = *(*ButtonList)[3];
        EXPECT_EQ(e.CurrentButton, &b);
        EXPECT_TRUE(b.Selected);
        EXPECT_FALSE((*ButtonList)[0]->Selected);
        EXPECT_EQ(b.Text, "B4");
        EXPECT_EQ(b.Size, 40);
        EXPECT_EQ(b.PictureFile, nullptr);
        // A path that does not exist behaves the same way.
        DropFiles(Preview(2).Panel(), {dir.Path("missing.png")});
        EXPECT_EQ((*ButtonList)[2]->Text, "B3");
        EXPECT_EQ(e.CurrentButton, (*ButtonList)[2].get());
    });
}

TEST_F(EditorUi, ACaptionTheCodePageCannotHoldIsRefusedBeforeSaving) {
    WriteCaptions(3);
    const std::vector<uint8_t> before = ReadFileBytes(path);
    const int result = Edit([&](TEditor& e) {
        MouseDown(Preview(1).Panel(), WM_LBUTTONDOWN);
        // The caption cannot be held by the file's code page; moving on to button 0 is still
        // allowed.
        TypeInto(e.Edit8, L"한글");
        MouseDown(Preview(0).Panel(), WM_LBUTTONDOWN);
        std::string shown;
        Later([&] {
            // The error is a real message box titled "Error", found inside its own modal loop; the
            // first Static with text is the message, since the icon's Static has none.
            HWND box = FindWindowW(nullptr, L"Error");
            if (!box) return;
            HWND text = FindWindowExW(box, nullptr, L"Static", nullptr);
            while (text && WindowText(text).empty())
                text = FindWindowExW(box, text, L"Static", nullptr);
            shown = text ? WindowText(text) : "";
            SendMessageW(box, WM_COMMAND, IDOK, 0);
        });
        Click(e.Button3);
        // The message names the faulty button by its 1-based number.
        EXPECT_NE(shown.find("ボタン2"), std::string::npos) << shown;
        EXPECT_EQ(e.ModalResult(), 0) << "the editor stays open";
        EXPECT_EQ(e.CurrentButton, (*ButtonList)[1].get()) << "the button at fault is shown";
        // A katakana caption fits the code page, so the second OK saves and closes.
        TypeInto(e.Edit8, L"ハングル");
        Click(e.Button3);
    });
    EXPECT_EQ(result, IDOK);
    TLayout saved;
    LoadLayout(path, saved);
    EXPECT_EQ(saved.Buttons[1]->Text, "ハングル");
    EXPECT_NE(ReadFileBytes(path), before);
}

// OK saves before the editor closes. A file another program holds open
// without delete sharing cannot be replaced: a hold of a moment is waited
// out; a longer one is shown, and the editor stays open with every edit.
TEST_F(EditorUi, ASaveThatCannotReplaceTheFileKeepsTheEditorOpenWithTheEdits) {
    // 300 ms: a thread closes the handle while the save is waiting, and OK succeeds with no error.
    // -1: the handle stays open until the script closes it, so the first OK fails and a second one
    // is pressed.
    for (const int heldMs : {300, -1}) { // released during the save; held until the script lets go
        WriteCaptions(3);
        messages.errors.clear();
        // No FILE_SHARE_DELETE, so the file cannot be replaced while this handle is open.
        HANDLE held =
            CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread release;
        if (heldMs > 0)
            release = std::thread([&] {
                Sleep(DWORD(heldMs));
                CloseHandle(held);
            });
        const int result = Edit([&](TEditor& e) {
            MouseDown(Preview(1).Panel(), WM_LBUTTONDOWN);
            TypeInto(e.Edit8, L"録画");
            Click(e.Button3);
            // The waited-out hold needs no second OK: the editor has closed, and Edit then clicks
            // nothing.
            if (heldMs > 0) return;
            EXPECT_EQ(e.ModalResult(), 0) << "the editor stays open";
            ASSERT_EQ(messages.errors.size(), 1u);
            EXPECT_NE(messages.errors[0].find("保存できませんでした"), std::string::npos)
                << messages.errors[0];
            EXPECT_EQ((*ButtonList)[1]->Text, "録画");
            // Once the handle is closed, the second OK can replace the file.
            CloseHandle(held);
            Click(e.Button3);
        });
        if (release.joinable()) release.join();
        EXPECT_EQ(result, IDOK) << heldMs;
        // Only the long hold reports an error, and only one.
        EXPECT_EQ(messages.errors.size(), heldMs > 0 ? 0u : 1u) << heldMs;
        TLayout saved;
        LoadLayout(path, saved);
        EXPECT_EQ(saved.Buttons[1]->Text, "録画") << heldMs;
    }
}

TEST_F(EditorUi, TheWheelScrollsBy16AndClicksNeverScroll) {
    // 60 buttons in 4 columns are 15 rows, far taller than the box.
    WriteCaptions(60);
    Edit([&](TEditor& e) {
        MSG msg{};
        auto wheel = [&](int delta) {
            msg = MSG{};
            msg.hwnd = e.Panel1.Handle();
            msg.message = WM_MOUSEWHEEL;
            // The wheel delta goes in the high word of wParam; -120 is one notch down.
            msg.wParam = WPARAM(uint32_t(MAKELONG(0, delta)));
            e.ProcessMessage(msg);
        };
        EXPECT_EQ(e.VScrollPosition(), 0);
        wheel(-120);
        wheel(-120);
        // Each notch scrolls 16 px: two down give 32, one up goes back to 16.
        EXPECT_EQ(e.VScrollPosition(), 32);
        wheel(120);
        EXPECT_EQ(e.VScrollPosition(), 16);
        RECT r;
        GetWindowRect(e.Panel1.Handle(), &r);
        MapWindowPoints(nullptr, e.ScrollBox1.Handle(), reinterpret_cast<POINT*>(&r), 2);
        // The scrolled panel sits 16 px above the box's top.
        EXPECT_EQ(r.top, -16);
        MouseDown(Preview(30).Panel(), WM_LBUTTONDOWN);
        // Clicking a button or empty panel space leaves the scroll position alone and focus on
        // Panel1.
        MouseDown(e.Panel1.Handle(), WM_LBUTTONDOWN, 359, 200);
        EXPECT_EQ(e.VScrollPosition(), 16);
        EXPECT_EQ(GetFocus(), e.Panel1.Handle());
    });
}

TEST_F(EditorUi, TheOwnersEndClosesTheEditorAsCancel) {
    WriteCaptions(4);
    const TLayoutHeader header = LayoutHeader.Get();
    const std::vector<uint8_t> before = ReadFileBytes(path);
    // An owner window, so the editor is owned by it and is destroyed with it.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    // Uses Later directly: Edit would click Cancel after the script, and by then the editor is
    // gone.
    Later([&] {
        TEditor& e = *CurrentEditor;
        TypeInto(e.Edit1->Handle(), L"2");
        DestroyWindow(owner); // takes its owned windows with it
    });
    EXPECT_EQ(EditLayout(owner, font, resolutions, messages, path), IDCANCEL);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(SameHeader(LayoutHeader.Get(), header));
    // The editor had an empty list and filled it with the built-in resolutions; they come back
    // even though the window was destroyed.
    EXPECT_EQ(resolutions, BuiltInResolutions()) << "handed back while the controls still existed";
    EXPECT_EQ(ButtonList, nullptr);
    EXPECT_EQ(CurrentEditor, nullptr);
}

TEST_F(EditorUi, CaptionFacesAreDrawnLargeAndReducedToTheirSize) {
    TResizer resizer;
    // Lanczos 2 weights for both directions, run on a pool of 2 threads.
    resizer.SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    TMultiThread pool(2);
    for (int size : {12, 24, 40}) {
        SCOPED_TRACE(size);
        HBITMAP face = RenderCaptionFace("電源ON", size, kSelectedBackground, font, resizer, &pool);
        ASSERT_NE(face, nullptr);
        BITMAP described{};
        GetObjectW(face, sizeof described, &described);
        EXPECT_EQ(described.bmBitsPixel, 24);
        // A line of text is about 1.2 times its character height; a third of
        // the large drawing with its two-pixel margin.
        EXPECT_GE(described.bmHeight, size);
        // For size 40 the height lies between 40 and 62.
        EXPECT_LE(described.bmHeight, size * 3 / 2 + 2);
        EXPECT_GT(described.bmWidth, size * 2) << "two wide characters and two letters";
        // The corner pixel is the selected background, (170, 170, 255) in B, G, R order.
        EXPECT_EQ(BitmapPixel(face, 0, 0), (std::vector<int>{170, 170, 255})) << "the background";
        int darkest = 255;
        for (int y = 0; y < described.bmHeight; ++y)
            for (int x = 0; x < described.bmWidth; ++x)
                darkest = std::min(darkest, BitmapPixel(face, x, y)[1]);
        EXPECT_LT(darkest, 80) << "black letters";
        DeleteObject(face);
    }
    // An empty caption draws no face at all.
    EXPECT_EQ(RenderCaptionFace("", 20, kNormalBackground, font, resizer, &pool), nullptr);
}

TEST_F(EditorUi, ScreenshotsOfCaptionAndPictureButtons) {
    TButtonList buttons;
    const char* captions[] = {"電源ON",   "電源OFF", "タイマー", "地デジ", "BS", "CS",
                              "ファイル", "音量＋",  "1",        "2",      "3",  "CH↑"};
    for (int i = 0; i < 12; ++i)
        buttons.push_back(Caption(captions[i], i < 8 ? 40 : 60, i));
    const std::vector<uint8_t> pictures[] = {
        MakePng(96, 96, 4,
                [](int x, int row, int c) {
                    const int dx = x - 48, dy = row - 48;
                    const bool in = dx * dx + dy * dy < 40 * 40;
                    // Inside a disc of radius 40 the pixel is opaque with samples (40, 160, 230);
                    // outside it is fully transparent.
                    return c == 3 ? (in ? 255 : 0) : c == 0 ? 40 : c == 1 ? 160 : 230;
                }),
        MakePng(120, 60, 3,
                [](int x, int row, int c) { return c == 0   ? x * 2
                                                   : c == 1 ? row * 4
                                                            : 200; }),
        MakePng(64, 64, 1, [](int x, int row, int) { return (x / 8 + row / 8) % 2 ? 255 : 30; }),
    };
    for (const auto& png : pictures) {
        auto b = std::make_unique<TButtonInfo>();
        b->PictureFile = std::make_unique<std::vector<uint8_t>>(png);
        b->Size = 90;
        buttons.push_back(std::move(b));
    }
    // 4 columns with 2 fixed rows, and background colours other than the default ones.
    TLayoutHeader header = FixtureHeader(4, 2);
    header.BackColor = 0x5A3A1E, header.BackColor2 = 0x2E2E2E;
    WriteFixture(header, buttons);
    Edit([&](TEditor& e) {
        Screenshot(e.Handle(), "editor-open.png");
        // Index 13 is the second picture button, after the 12 caption buttons.
        MouseDown(Preview(13).Panel(), WM_LBUTTONDOWN);
        Screenshot(e.Handle(), "editor-picture-selected.png");
        MouseDown(Preview(11).Panel(), WM_LBUTTONDOWN);
        // Count 18 adds three blank buttons after the 15 from the fixture.
        TypeInto(e.Edit2->Handle(), L"18");
        Screenshot(e.Handle(), "editor-caption-selected.png");
        // The pictures decoded and the captions drew without any message.
        EXPECT_TRUE(messages.errors.empty());
    });
}

} // namespace
