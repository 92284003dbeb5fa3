#include "base/StrUtil.h"
#include "platform/TextCompare.h"

namespace qv {

// UTF-8 byte order is code point order, so this sorts by code point with
// ASCII letter case ignored.
int CompareTextUserLocale(std::string_view a, std::string_view b) {
    return LowerAscii(a).compare(LowerAscii(b));
}

} // namespace qv
