// The resizers we measure ours against, called in-process. Each resizes an
// 8-bit sRGB picture (3 or 4 channels, alpha last) with a 2-lobe filter in
// linear light into an 8-bit buffer of the new size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvbench {

struct TPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 0;
    std::vector<uint8_t> Samples; // rows packed, Width * Channels bytes each
};

struct TPeer {
    std::string Name;
    std::string Filter; // what the peer filters with, for the report
    // Threads: 1, or 0 for the peer's own choice of all processors. False
    // when the peer cannot run that way (the report then shows a dash).
    bool (*Resize)(const TPicture& src, TPicture& dst, int32_t threads);
};

std::vector<TPeer> Peers();

} // namespace qvbench
