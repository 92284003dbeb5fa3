// stb_image (Debian's libstb-dev) compiled into the tests as the reference
// the library's own PNG decoder is held to.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtest {

struct TStbPicture {
    bool Decoded = false;
    int32_t Width = 0, Height = 0, Channels = 0;
    std::vector<uint8_t> Samples; // rows top first, colour samples red first
};

TStbPicture StbDecode(const std::vector<uint8_t>& file);

} // namespace qvtest
