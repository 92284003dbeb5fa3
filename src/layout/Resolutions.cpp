/*
 * Parses and formats the "<width>x<height>" texts of phone resolutions and holds the built-in
 * list.
 */
#include "layout/Resolutions.h"

#include "base/StrUtil.h"

namespace qv {

const char* const DefaultResolution = "480x854";

const std::vector<std::string>& BuiltInResolutions() {
    static const std::vector<std::string> List = {"320x480",  "480x800",  "480x854",
                                                  "540x960",  "640x960",  "600x1024",
                                                  "720x1280", "768x1280", "800x1280"};
    return List;
}

TResolution ParseSize(std::string_view text) {
    const size_t x = text.find('x');
    // No x, or nothing before it: "x854" gives (0, 0).
    if (x == std::string_view::npos || x == 0) return {};
    // A part that is not an integer counts as -1, which fails the test below.
    const int32_t width = StrToIntDef(text.substr(0, x), -1);
    const int32_t height = StrToIntDef(text.substr(x + 1), -1);
    // Zero is refused too, so "0x854" gives (0, 0), while "480x854" gives (480, 854).
    if (width <= 0 || height <= 0) return {};
    return {width, height};
}

std::string FormatSize(int32_t width, int32_t height) {
    // FormatSize(480, 854) gives "480x854", which ParseSize reads back.
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace qv
