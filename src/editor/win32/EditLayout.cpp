#include "editor/win32/EditLayout.h"

#include "layout/LayoutFile.h"
#include "editor/win32/EditorFrm.h"

namespace qv {

TEditor* CurrentEditor = nullptr;

int EditLayout(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages,
               const std::string& path) {
    const TLayoutHeader kept = LayoutHeader.Get();
    LoadLayout(path);
    struct TRelease {
        ~TRelease() {
            CurrentEditor = nullptr;
            FreeLayout();
        }
    } release;
    int result = IDCANCEL;
    {
        TEditor editor(owner, font, resolutions, messages);
        CurrentEditor = &editor;
        if (editor.Create()) result = editor.ShowModal();
        CurrentEditor = nullptr;
    }
    if (result == IDOK) {
        SaveLayout(path); // atomic: a failure leaves the old file, and is shown by the caller
    } else {
        LayoutHeader.Set(kept);
    }
    return result;
}

} // namespace qv
