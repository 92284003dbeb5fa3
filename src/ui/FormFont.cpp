/*
 * Builds the font for the program's windows from the system's message-box font and reads font
 * metrics on a screen DC. CreateFormFont creates the font and asks IsMonospaced, through
 * FontMetrics, whether it came out fixed-pitch. Only then does it enumerate Shift-JIS faces with
 * TakeProportional and rebuild the font on the first proportional, horizontal face, keeping every
 * other LOGFONT field.
 */
#include "ui/FormFont.h"

namespace qv {

TEXTMETRICW FontMetrics(HFONT font) {
    // The screen DC is borrowed and released, and the old font is put back first.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm;
}

namespace {

bool IsMonospaced(HFONT font) {
    // The bit is named the other way round: set means variable pitch.
    return (FontMetrics(font).tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

// Returning 1 goes on to the next face and returning 0 stops the enumeration, so found keeps the
// first face that passes.
int CALLBACK TakeProportional(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD,
                              LPARAM found) {
    // Vertical faces ("@...") lay text on its side.
    if (font->lfFaceName[0] == L'@' || (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0)
        return 1;
    lstrcpynW(reinterpret_cast<wchar_t*>(found), font->lfFaceName, LF_FACESIZE);
    return 0;
}

} // namespace

HFONT CreateFormFont() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    LOGFONTW face = metrics.lfMessageFont;
    HFONT font = CreateFontIndirectW(&face);
    // A failed creation, or a face that already draws proportionally, is returned as is.
    if (!font || !IsMonospaced(font)) return font;

    LOGFONTW query = {};
    query.lfCharSet = SHIFTJIS_CHARSET;
    wchar_t found[LF_FACESIZE] = {};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &query, TakeProportional, reinterpret_cast<LPARAM>(found), 0);
    ReleaseDC(nullptr, dc);
    // No suitable face leaves the monospaced font in use.
    if (!found[0]) return font;
    DeleteObject(font);
    lstrcpynW(face.lfFaceName, found, LF_FACESIZE);
    // The charset is reset so the new face is taken by name.
    face.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&face);
}

} // namespace qv
