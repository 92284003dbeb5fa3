/*
 * Shows the shell's folder chooser rooted at the special folder RootFolder. Browse passes this
 * object as the chooser's lParam, so that Callback can select InitialFolder and move the dialog to
 * Left and Top once it has opened.
 */
#include "host/win32/BrwsFldr.h"

#include <shlobj.h>

namespace qv {

int CALLBACK TBrowseFolderBox::Callback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    auto* self = reinterpret_cast<TBrowseFolderBox*>(data);
    self->FDialog = hwnd;
    if (msg == BFFM_INITIALIZED) {
        if (!self->InitialFolder.empty())
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE,
                         reinterpret_cast<LPARAM>(self->InitialFolder.c_str()));
        SetWindowPos(hwnd, nullptr, self->Left, self->Top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

bool TBrowseFolderBox::Browse() {
    PIDLIST_ABSOLUTE root = nullptr;
    // Without the root's ID list there is nothing to browse, so Browse returns false.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, RootFolder, &root))) return false;

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW bi = {};
    bi.pidlRoot = root;
    bi.pszDisplayName = displayName;
    bi.lpszTitle = Title.c_str();
    bi.ulFlags = Flags;
    bi.lpfn = Callback;
    bi.lParam = reinterpret_cast<LPARAM>(this);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);

    bool ok = false;
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        // A chosen folder with no file-system path leaves Path unchanged and Browse returns false.
        if (SHGetPathFromIDListW(chosen, path)) {
            FPath = path;
            FDisplayName = displayName;
            ok = true;
        }
        CoTaskMemFree(chosen);
    }
    // The root list is freed whether or not a folder was chosen.
    CoTaskMemFree(root);
    return ok;
}

} // namespace qv
