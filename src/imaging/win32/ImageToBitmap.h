// A picture of the program as a Windows bitmap, for the editor's previews.
#pragma once

#include <windows.h>

#include "imglib/ImageData.h"

namespace qv {

// A new device-independent 24-bit bitmap of the 8-bit `image` (1, 3 or 4
// channels; alpha is dropped), owned by the caller (DeleteObject). Null when
// the image is empty or the system has no room for the bitmap.
HBITMAP ImageToBitmap(const TImageData& image);

} // namespace qv
