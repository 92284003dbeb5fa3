// The font of the program's windows, chosen as Japanese Windows programs
// choose it: the system's message-box font, in its face and size.
#pragma once

#include <windows.h>

namespace qv {

// The message-box font; when the system names a face that is missing and
// a monospaced one stands in for it (a Japanese Wine without Windows'
// fonts), a proportional face with Japanese glyphs in the same size.
// Null when the system gives no font; the caller deletes it.
HFONT CreateFormFont();

// The metrics of the font as the screen draws it.
TEXTMETRICW FontMetrics(HFONT font);

} // namespace qv
