// BonDriver DLLs with their channel files in a test folder. The channel file
// is written in the ANSI code page, as TVTest writes it.
#pragma once

#include <string>
#include <vector>

#include "base/TextConv.h"
#include "common/TempDir.h"
#include "platform/AnsiCodePage.h"
#include "platform/UserMessages.h"

namespace qvtest {

// Writes "<name>.dll" and "<name>.ch2" (lines joined with CR LF) and returns the DLL's path.
inline std::string WriteDriver(const TTempDir& dir, const std::string& name,
                               const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    dir.Write(name + ".ch2", qv::Utf8ToAnsi(text));
    return dir.Write(name + ".dll", "MZ");
}

class TRecordingMessages : public qv::IUserMessages {
  public:
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        Errors.push_back(caption + ": " + text);
    }
    std::vector<std::string> Errors;
};

} // namespace qvtest
