// Messages for the user. On Windows a message box without owner window;
// tests record them instead.
#pragma once

#include <string>

namespace qv {

class IUserMessages {
  public:
    virtual ~IUserMessages() = default;
    // Caption "Error", warning icon, OK button.
    virtual void ShowError(const std::string& text) = 0;
    // The same box with a caption of its own (for example "LoadLibrary Error").
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
};

} // namespace qv
