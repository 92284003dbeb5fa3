// Draws a QR code for a phone's camera: black modules on white, the quiet
// zone around them, every module the same whole number of pixels.
#pragma once

#include <windows.h>

#include "qr/QrCode.h"

namespace qv {

// The side of the square the settings window and the tray menu give the
// code: four pixels per module up to version 5 (the addresses of most PCs).
constexpr int QrCodeBoxPixels = 180;

// Draws the code centred in `box`, which is first filled with white; when
// the box is too small for one pixel per module, only the white shows.
void DrawQrCode(HDC dc, const RECT& box, const TQrCode& code);

} // namespace qv
