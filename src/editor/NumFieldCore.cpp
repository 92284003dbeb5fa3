/*
 * Implements the numeric field over an INumFieldText. KeyPress filters characters before they
 * land, and each resulting change comes back through TextChanged, which parses, clamps and
 * notifies the owner. Exit rewrites the text when the user leaves the field. Because
 * WriteFieldText calls TextChanged before returning, FExiting keeps Exit's own rewrite from
 * notifying, and FStepped stays true while an arrow-key step writes its text.
 */
#include "editor/NumFieldCore.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

TNumFieldCore::TNumFieldCore(INumFieldText& field, double maxValue, double minValue, double initial,
                             double step, int decimals)
    : FField(field), FMaxValue(maxValue), FMinValue(minValue), FValue(0), FStep(step),
      FDefaultValue(initial), FDecimals(decimals) {
    FValue = Clamp(initial);
}

double TNumFieldCore::Clamp(double x) const {
    if (x > FMaxValue) return FMaxValue;
    if (x < FMinValue) return FMinValue;
    return x;
}

std::u16string TNumFieldCore::Format(double x) const {
    char buffer[64];
    if (FDecimals > 0) {
        std::snprintf(buffer, sizeof buffer, "%.*f", FDecimals > 20 ? 20 : FDecimals, x);
    } else {
        // Truncates rather than rounds: 2.7 shows "2", and -0.5 truncates to -0, which compares
        // equal to 0 and is replaced by +0.
        double whole = std::trunc(x);
        if (whole == 0) whole = 0; // never "-0"
        std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    }
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Accepts "5.", ".5" and "-3"; rejects "-", ".", a sign after the start, spaces and exponents.
bool TNumFieldCore::Parse(const std::u16string& text, double& value) {
    size_t i = 0, digits = 0;
    if (i < text.size() && text[i] == u'-') ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0 || i != text.size()) return false;
    const std::string ascii(text.begin(), text.end()); // only '-', '.' and digits remain
    double parsed = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool TNumFieldCore::KeyPress(char16_t ch) const {
    if (ch == u'\r') return false;
    if (ch < 32) return true; // backspace and the clipboard shortcuts
    if (!(ch == u'-' || ch == u'.' || IsDigit(ch))) return false;
    if (ch != u'-' && ch != u'.') return true;
    // Judge the text the typed character will leave: the selected part goes.
    std::u16string text = FField.FieldText();
    int start = 0, end = 0;
    FField.FieldSelection(start, end);
    const int length = int(text.size());
    // For example, with text "12.5" and "2.5" selected, typing "." leaves "1", which has no point,
    // so the key is accepted when Decimals > 0.
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    text.erase(size_t(start), size_t(end - start));
    if (ch == u'-') return text.find(u'-') == std::u16string::npos && start == 0;
    return text.find(u'.') == std::u16string::npos && FDecimals > 0;
}

bool TNumFieldCore::KeyDown(TStepKey key) {
    const double next = key == TStepKey::Up ? FValue + FStep : FValue - FStep;
    // A step that would leave the range is refused, not clamped: value 9 with step 2 and max 10
    // stays 9. The negated test also refuses NaN.
    if (!(next >= FMinValue && next <= FMaxValue)) return false;
    FStepped = true;
    SetValue(next);
    FStepped = false;
    return true;
}

void TNumFieldCore::TextChanged() {
    if (FExiting) return;
    double number = 0;
    // Parsable text sets the clamped value and notifies the owner even when the text itself stays
    // out of range; unparsable text falls back to the clamped default without notifying.
    if (Parse(FField.FieldText(), number)) {
        FValue = Clamp(number);
        FField.FieldChanged();
    } else {
        FValue = Clamp(FDefaultValue);
    }
}

void TNumFieldCore::Exit() {
    FExiting = true;
    double number = 0;
    if (Parse(FField.FieldText(), number)) {
        SetValue(number);
    } else {
        // FExiting is set, so the TextChanged that this write causes returns at once and raises no
        // notification.
        FValue = Clamp(FDefaultValue);
        FField.WriteFieldText(Format(FValue));
    }
    FExiting = false;
}

void TNumFieldCore::SetValue(double x) {
    if (x == FValue) {
        FStepped = false;
        return;
    }
    FValue = Clamp(x);
    const std::u16string text = Format(FValue);
    FField.WriteFieldText(text);
    double shown = 0;
    // For example, with Decimals 1, SetValue(2.26) shows "2.3" and the value becomes 2.3.
    if (Parse(text, shown)) FValue = shown; // exactly what is shown, rounded to Decimals
    FStepped = false;
}

int TNumFieldCore::IntValue() const {
    const double whole = std::trunc(FValue);
    if (whole >= double(INT_MAX)) return INT_MAX;
    if (whole <= double(INT_MIN)) return INT_MIN;
    return int(whole);
}

} // namespace qv
