// stb_image (Debian's libstb-dev) compiled into the library. Its own file so
// that only stb's code gets stb's compile options.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR // float pictures have no place on a button
#define STBI_NO_LINEAR
#include <stb/stb_image.h>
