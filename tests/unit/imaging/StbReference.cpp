/*
 * Decodes a PNG held in memory with stb_image into an owned sample vector, with Decoded false when
 * decoding fails.
 */
#include "StbReference.h"

#include <climits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace qvtest {

TStbPicture StbDecode(const std::vector<uint8_t>& file) {
    TStbPicture picture;
    // stb takes the length as an int, so empty files and files larger than INT_MAX are refused
    // rather than truncated.
    if (file.empty() || file.size() > size_t(INT_MAX)) return picture;
    int w = 0, h = 0, n = 0;
    // A requested channel count of 0 keeps the file's own count, returned in n.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 0);
    if (!pixels) return picture;
    picture = {true, w, h, n, std::vector<uint8_t>(pixels, pixels + size_t(w) * h * n)};
    stbi_image_free(pixels);
    return picture;
}

} // namespace qvtest
