// Editing remocon.dat as the main window's button "リモコンの編集" does it.
#pragma once

#include <string>
#include <windows.h>

#include "base/CommaList.h"

namespace qv {

class IUserMessages;
class TEditor;

// The open editor, through which tests reach it; null while none is open.
extern TEditor* CurrentEditor;

// Keeps a copy of LayoutHeader, loads the layout at `path` (its error is
// raised and no editor opens), shows the editor modally over `owner`, saves
// the layout atomically on OK or puts the kept header back otherwise, and
// frees the loaded buttons. IDOK or IDCANCEL. On OK the saved layout's
// pictures are also prepared for the phone into the store of prepared
// pictures in the folder `pictureStore` (none when empty).
int EditLayout(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages,
               const std::string& path, const std::string& pictureStore = std::string());

} // namespace qv
