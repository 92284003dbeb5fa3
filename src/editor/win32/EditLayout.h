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
// raised and no editor opens), shows the editor modally over `owner`, whose
// OK saves the layout atomically and closes it only once saved (a failed save
// is shown and the editor stays open), puts the kept header back unless saved,
// and frees the loaded buttons. IDOK or IDCANCEL. After a save the layout's
// pictures are also prepared for the phone into the store of prepared
// pictures in the folder `pictureStore` (none when empty).
int EditLayout(HWND owner, HFONT font, TStringList& resolutions, IUserMessages& messages,
               const std::string& path, const std::string& pictureStore = std::string());

} // namespace qv
