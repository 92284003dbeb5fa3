// Phone screen resolutions as the editor offers them: "%dx%d" texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The list used while the settings hold none, in this order.
const std::vector<std::string>& BuiltInResolutions();
// The item the editor preselects.
extern const char* const DefaultResolution; // "480x854"

struct TResolution {
    int32_t Width = 0;
    int32_t Height = 0;
};

// Width and height from "<width>x<height>" (lowercase x, the first one);
// (0, 0) unless both parts are integers above 0.
TResolution ParseSize(std::string_view text);

// The "%dx%d" text of a resolution.
std::string FormatSize(int32_t width, int32_t height);

} // namespace qv
