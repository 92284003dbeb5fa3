// A caption button's face in the editor's preview: the caption drawn at three
// times its size with an antialiased font, then reduced to a third with the
// editor's resampler, which gives smoother letters than GDI's own small text.
#pragma once

#include <string>
#include <windows.h>

namespace qv {

class TMultiThread;
class TResizer;

// A new 24-bit bitmap (DeleteObject) with `text` (UTF-8) in `font`'s face and
// colour black over `background` (0x00BBGGRR), `size` pixels high after the
// reduction. Null when the text is empty or nothing could be made.
HBITMAP RenderCaptionFace(const std::string& text, int size, COLORREF background, HFONT font,
                          TResizer& resizer, TMultiThread* pool);

} // namespace qv
