// The rules of a numeric entry field, apart from any window: which typed
// characters the field takes, stepping with the arrow keys, when a change is
// worth telling the owner about, and how the text is rewritten when the user
// leaves the field. TNumEdit (Windows) is a thin shell over this.
#pragma once

#include <string>

namespace qv {

// The edit control the rules work on.
class INumFieldText {
  public:
    virtual ~INumFieldText() = default;
    virtual std::u16string FieldText() const = 0;
    // Replaces the text the way a program does; like any text change this
    // reaches TNumFieldCore::TextChanged before it returns.
    virtual void WriteFieldText(const std::u16string& text) = 0;
    // The selection in characters, start <= end; the caret when both are equal.
    virtual void FieldSelection(int& start, int& end) const = 0;
    // The owner's change notification.
    virtual void FieldChanged() = 0;
};

enum class TStepKey { Up, Down };

class TNumFieldCore {
  public:
    TNumFieldCore(INumFieldText& field, double maxValue, double minValue, double initial,
                  double step, int decimals);

    // The text to show at creation (no notification is raised for it).
    std::u16string InitialText() const { return Format(FValue); }

    // A character about to be typed: false when the field refuses it.
    bool KeyPress(char16_t ch) const;
    // Up or Down steps by Step when the result stays within the range; a
    // step never clamps. True when it stepped.
    bool KeyDown(TStepKey key);
    // Every change of the text, typed or written by the program.
    void TextChanged();
    // The field loses the focus: out-of-range or unparsable text is rewritten.
    void Exit();

    void SetValue(double x);
    void SetIntValue(int n) { SetValue(double(n)); }
    int IntValue() const;

    double Value() const { return FValue; }
    double MaxValue() const { return FMaxValue; }
    double MinValue() const { return FMinValue; }
    double DefaultValue() const { return FDefaultValue; }
    double Step() const { return FStep; }
    int Decimals() const { return FDecimals; }
    bool Stepped() const { return FStepped; }
    bool Exiting() const { return FExiting; }

    // "%.<Decimals>f", or the value truncated towards zero without a point.
    std::u16string Format(double x) const;
    // A number with "." as decimal point: [-]digits[.digits] or [-][digits].digits.
    static bool Parse(const std::u16string& text, double& value);

  private:
    double Clamp(double x) const;

    INumFieldText& FField;
    double FMaxValue, FMinValue, FValue, FStep, FDefaultValue;
    int FDecimals;
    bool FExiting = false;
    bool FStepped = false;
};

} // namespace qv
