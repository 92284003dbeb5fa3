#include <windows.h>

#include "base/TextConv.h"
#include "platform/TextCompare.h"

namespace qv {

int CompareTextUserLocale(std::string_view a, std::string_view b) {
    const std::wstring wa = Widen(a), wb = Widen(b);
    int r = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(),
                            static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                            nullptr, nullptr, 0);
    if (r != 0) return r - CSTR_EQUAL;
    return wa.compare(wb); // the call failed: keep a stable order all the same
}

} // namespace qv
