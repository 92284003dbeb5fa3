// The image library's resize-info functions, bound while the library is
// loaded. The codec bridge binds them when it loads the library and unbinds
// them before it frees it; engines are made only while they are bound.
#pragma once

#include "imglib/ResizeKernelAbi.h"

namespace qv {

class TDynamicLibrary;

// Looks up the six resize-info functions of the loaded library by name; a
// missing one stays null. Returns true when all six were found.
bool BindResizeKernels(const TDynamicLibrary& library);
void UnbindResizeKernels();
// Null when the library is not loaded or lacks the function.
TResizeInfoFunc ResizeInfoFunction(TResizeFormatId format);

} // namespace qv
