// Messages for the user as message boxes without owner window.
#pragma once

#include "platform/UserMessages.h"

namespace qv {

class TMessageBoxes : public IUserMessages {
  public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& caption, const std::string& text) override;
};

} // namespace qv
