// How the image library's exports are declared: plain C names, exported by
// the library's own build and imported by everyone else.
#pragma once

#if defined(_WIN32) && defined(IMGLIB_BUILD)
#define IMGLIB_API extern "C" __declspec(dllexport)
#elif defined(_WIN32)
#define IMGLIB_API extern "C" __declspec(dllimport)
#else
#define IMGLIB_API extern "C" __attribute__((visibility("default")))
#endif
