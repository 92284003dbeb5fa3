// The image record of all image code is the image library's own record
// (TImageData), which the program exchanges with it.
#pragma once

#include "imglib/ImageData.h"
