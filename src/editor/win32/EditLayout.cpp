#include "editor/win32/EditLayout.h"

#include "layout/LayoutFile.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureStore.h"
#include "platform/File.h"
#include "editor/win32/EditorFrm.h"

namespace qv {

TEditor* CurrentEditor = nullptr;

namespace {

// The saved layout's pictures, prepared for the phone now, while the editor
// still holds them decoded: the first request after the edit finds them.
// A failure costs that request its time only, never the saved layout.
void KeepEditedPictures(const std::string& folder, IUserMessages& messages) {
    if (folder.empty()) return;
    try {
        TPreparedPictureStore store(folder, PicturePreparationVersion);
        TLayoutStreamSetup setup;
        setup.ProgramDir = ProgramDir();
        setup.Messages = &messages;
        StoreEditedPictures(*ButtonList, LayoutHeader.Get(), store, setup);
    } catch (const std::exception&) {
    }
}

} // namespace

int EditLayout(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages,
               const std::string& path, const std::string& pictureStore) {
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
        editor.FSavePath = path; // OK saves before the editor closes
        CurrentEditor = &editor;
        if (editor.Create()) result = editor.ShowModal();
        CurrentEditor = nullptr;
    }
    if (result == IDOK)
        KeepEditedPictures(pictureStore, messages); // of the layout the editor saved
    else
        LayoutHeader.Set(kept);
    return result;
}

} // namespace qv
