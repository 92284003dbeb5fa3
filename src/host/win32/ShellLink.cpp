/*
 * Writes a shortcut to the program into the user's start-up folder through the shell's COM link
 * object; the calling thread must have COM initialised.
 */
#include "host/win32/ShellLink.h"

#include <windows.h>
#include <shlobj.h>

#include "base/Path.h"
#include "base/TextConv.h"
#include "platform/File.h"

namespace qv {

bool RegisterStartup() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTUP | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, folder)))
        return false;
    const std::string programPath = ProgramPath();
    std::wstring program = Widen(programPath), workDir = Widen(ExtractFileDir(programPath));

    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    link->SetPath(program.c_str());
    link->SetWorkingDirectory(workDir.c_str());
    IPersistFile* file = nullptr;
    // The link is saved through its IPersistFile side; when that cannot be had, nothing is written
    // and the result is false.
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        std::wstring target = std::wstring(folder) + L"\\Quorvane.lnk";
        // The file name is fixed, so each registration writes the same shortcut path.
        ok = SUCCEEDED(file->Save(target.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return ok;
}

} // namespace qv
