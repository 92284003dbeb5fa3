// The main window's button "リモコンの編集": the layout editor over the
// program folder's remocon.dat.
#include "base/Path.h"
#include "host/win32/MainFrm.h"
#include "layout/LayoutFile.h"
#include "layout/PreparedPictureStore.h"
#include "settings/SettingsFile.h"
#include "editor/win32/EditLayout.h"
#include "platform/File.h"

namespace qv {

void TMainForm::Button11Click() {
    EditLayout(Handle(), FFont, ResolutionList, FMessages, JoinPath(ProgramDir(), LayoutFileName),
               PictureStoreFolderBeside(SettingsPathFor(ProgramPath())));
}

} // namespace qv
