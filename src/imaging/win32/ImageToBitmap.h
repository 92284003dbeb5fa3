// A picture of the program as a Windows bitmap, for the editor's previews.
#pragma once

#include <windows.h>

#include "imglib/ImageData.h"

namespace qv {

// A new device-independent 24-bit bitmap of the 8-bit `image` (1, 3 or 4
// channels; alpha is dropped), owned by the caller (DeleteObject). Null when
// the image is empty or the system has no room for the bitmap.
HBITMAP ImageToBitmap(const TImageData& image);

// A copy of a 24-bit bitmap's pixels: 3 channels, 8 bits, Stride8 rows
// bottom row first, in an AlignedAlloc block (128-byte alignment) of
// Stride8 x (height rounded up to a multiple of 4) bytes that the caller
// frees. False, with `image` untouched, when the bitmap is not 24-bit, is
// empty, or its copy does not fit in memory.
bool BitmapToImage(HBITMAP bitmap, TImageData& image);
// A new 24-bit bitmap of an 8-bit, 3-channel image (DeleteObject); null when
// the image is not one or the system has no room.
HBITMAP ImageToBitmap24(const TImageData& image);

} // namespace qv
