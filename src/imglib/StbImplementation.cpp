// stb_image (Debian's libstb-dev) compiled into the library. Its own file so
// that only stb's code gets stb's compile options (its warnings are not ours).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR // float pictures have no place on a button
#define STBI_NO_LINEAR
// Its header numbers overflow a signed int on long digit runs (undefined
// behaviour, found by the fuzzer); Windows' own decoder has no PNM either.
#define STBI_NO_PNM
#include <stb/stb_image.h>
