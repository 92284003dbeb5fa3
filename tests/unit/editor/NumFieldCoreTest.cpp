// The numeric field's rules, driven through a small stand-in for the edit
// control that behaves as a real one does: typing replaces the selection and
// sets the user-modified flag, a program's write clears it, and every change
// of the text reaches the rules at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/NumFieldCore.h"

using qv::TNumFieldCore;
using qv::TStepKey;

namespace {

// Records one FieldChanged call as the fake saw it: the core's value, its Stepped flag and the
// fake's Modified at that moment.
struct TNotice {
    double value;
    bool stepped;
    bool modified;
};

class TFakeEdit : public qv::INumFieldText {
  public:
    // Core is declared last, so the other members exist before its constructor takes *this. The
    // initial text is assigned directly, not through WriteFieldText, so creation raises no
    // TextChanged and no notice.
    TFakeEdit(double maxValue, double minValue, double initial, double step, int decimals)
        : Core(*this, maxValue, minValue, initial, step, decimals) {
        Text = Core.InitialText();
    }

    std::u16string FieldText() const override { return Text; }
    // Models a program's write: as a real edit control does, it puts the caret at 0 and clears the
    // user-modified flag before the core hears of the change.
    void WriteFieldText(const std::u16string& text) override {
        Text = text;
        SelStart = SelEnd = 0;
        Modified = false;
        Core.TextChanged();
    }
    void FieldSelection(int& start, int& end) const override { start = SelStart, end = SelEnd; }
    void FieldChanged() override { Notices.push_back({Core.Value(), Core.Stepped(), Modified}); }

    // The user types `keys` one by one; a refused key changes nothing.
    void Type(const std::u16string& keys) {
        for (char16_t ch : keys) {
            // A refused key leaves both the text and the selection unchanged.
            if (!Core.KeyPress(ch)) continue;
            const std::u16string before = Text;
            // Backspace with no selection removes the character before the caret, and does nothing
            // at position 0; with a selection it removes the selection.
            if (ch == u'\b') {
                if (SelStart == SelEnd && SelStart > 0) --SelStart;
                Text.erase(size_t(SelStart), size_t(SelEnd - SelStart));
            } else {
                // Any other accepted key replaces the selection and moves the caret past itself.
                Text.replace(size_t(SelStart), size_t(SelEnd - SelStart), 1, ch);
                ++SelStart;
            }
            SelEnd = SelStart;
            if (Text == before) continue; // the edit reports no change then
            // Modified is set before TextChanged, so a notice raised from inside that call reports
            // a user edit.
            Modified = true;
            Core.TextChanged();
        }
    }
    void SelectAll() { SelStart = 0, SelEnd = int(Text.size()); }
    void CaretAt(int at) { SelStart = SelEnd = at; }
    void Clear() {
        SelectAll();
        Type(u"\b");
    }

    std::u16string Text;
    int SelStart = 0, SelEnd = 0;
    bool Modified = false;
    std::vector<TNotice> Notices;
    TNumFieldCore Core;
};

TEST(NumFieldCore, CreationClampsAndShowsTheInitialValueWithoutNotice) {
    // With no decimals, -2.7 shows "-2" and -0.4 shows "0": the text is truncated while Value
    // keeps the exact number. 9 clamps to 6, and 0 clamps to the minimum 1, shown as "1.0".
    struct Case {
        double max, min, initial;
        int decimals;
        std::u16string shown;
        double value;
    } cases[] = {
        {6, 1, 4, 0, u"4", 4},           {999, 0, 0, 0, u"0", 0},
        {99, 1, 12.5, 1, u"12.5", 12.5}, {6, 1, 9, 0, u"6", 6},
        {99, 1, 0, 1, u"1.0", 1},        {100, 1, 40, 0, u"40", 40},
        {10, -10, -2.7, 0, u"-2", -2.7}, {10, -10, -0.4, 0, u"0", -0.4},
    };
    for (const Case& c : cases) {
        TFakeEdit edit(c.max, c.min, c.initial, 1, c.decimals);
        EXPECT_EQ(edit.Text, c.shown) << c.initial;
        EXPECT_EQ(edit.Core.Value(), c.value) << c.initial;
        EXPECT_TRUE(edit.Notices.empty());
    }
}

// "0" stays in the field while the value is clamped to 1 and notified as a user edit. Exit only
// rewrites the text, since the value does not change.
TEST(NumFieldCore, TypingZeroIntoOneToSixNotifiesOneAndLeavingShowsOne) {
    TFakeEdit edit(6, 1, 4, 1, 0);
    edit.SelectAll();
    edit.Type(u"0");
    EXPECT_EQ(edit.Text, u"0");
    EXPECT_EQ(edit.Core.Value(), 1);
    ASSERT_EQ(edit.Notices.size(), 1u);
    EXPECT_EQ(edit.Notices[0].value, 1);
    EXPECT_TRUE(edit.Notices[0].modified);
    EXPECT_FALSE(edit.Notices[0].stepped);
    edit.Core.Exit();
    EXPECT_EQ(edit.Text, u"1");
    EXPECT_EQ(edit.Core.Value(), 1);
    EXPECT_EQ(edit.Notices.size(), 1u) << "leaving the field raises no notice";
}

TEST(NumFieldCore, ClearingFallsBackToTheDefaultSilentlyAndLeavingShowsIt) {
    TFakeEdit edit(6, 1, 4, 1, 0);
    edit.Type(u"\b"); // caret at the start: nothing to delete
    edit.CaretAt(1);
    // Removing "4" leaves an empty field whose value falls back to the initial 4, so the value
    // does not change and no notice is raised.
    edit.Type(u"\b");
    EXPECT_EQ(edit.Text, u"");
    EXPECT_EQ(edit.Core.Value(), 4);
    EXPECT_TRUE(edit.Notices.empty());
    edit.Core.Exit();
    EXPECT_EQ(edit.Text, u"4");
    EXPECT_TRUE(edit.Notices.empty());

    // After a typed 5 the value is 5; a lone "-" or "." falls back to 4 again.
    edit.SelectAll();
    edit.Type(u"5");
    EXPECT_EQ(edit.Core.Value(), 5);
    edit.SelectAll();
    // A lone "-" also falls back to 4, and this drop from 5 raises no notice: the count stays at
    // the one from typing 5.
    edit.Type(u"-");
    EXPECT_EQ(edit.Core.Value(), 4);
    EXPECT_EQ(edit.Notices.size(), 1u);
}

TEST(NumFieldCore, OutOfRangeTextStaysAsTypedUntilTheFieldIsLeft) {
    TFakeEdit edit(999, 0, 20, 1, 0);
    edit.SelectAll();
    edit.Type(u"1000");
    EXPECT_EQ(edit.Text, u"1000");
    EXPECT_EQ(edit.Core.Value(), 999);
    edit.Core.Exit();
    EXPECT_EQ(edit.Text, u"999");
    EXPECT_EQ(edit.Core.Value(), 999);

    // In-range text is left as typed: 007 stays 007 with the value 7.
    edit.SelectAll();
    edit.Type(u"007");
    edit.Core.Exit();
    EXPECT_EQ(edit.Text, u"007");
    EXPECT_EQ(edit.Core.Value(), 7);
}

TEST(NumFieldCore, CharacterRulesTakeTheSelectionIntoAccount) {
    struct Case {
        const char* what;
        int decimals;
        std::u16string text;
        int selStart, selEnd;
        char16_t ch;
        // A minus is accepted only when the selection starts at 0 and no minus remains outside it.
        bool accepted;
    } cases[] = {
        {"digit", 0, u"12", 2, 2, u'7', true},
        {"letter", 1, u"12", 2, 2, u'a', false},
        {"blank", 1, u"12", 2, 2, u' ', false},
        {"comma", 1, u"12", 2, 2, u',', false},
        {"carriage return", 1, u"12", 2, 2, u'\r', false},
        {"backspace passes", 0, u"12", 2, 2, u'\b', true},
        {"ctrl+v passes", 0, u"12", 2, 2, u'\x16', true},
        {"non-ASCII digit", 0, u"12", 2, 2, u'\xFF11', false},
        {"point in a whole-number field", 0, u"12", 2, 2, u'.', false},
        {"point with one decimal", 1, u"12", 2, 2, u'.', true},
        {"second point", 1, u"1.2", 3, 3, u'.', false},
        {"point replacing the selected point", 1, u"1.2", 1, 2, u'.', true},
        {"minus at the start", 0, u"12", 0, 0, u'-', true},
        {"minus inside", 0, u"12", 1, 1, u'-', false},
        {"minus at the end", 0, u"12", 2, 2, u'-', false},
        {"second minus", 0, u"-12", 0, 0, u'-', false},
        {"minus over the whole text", 0, u"-12", 0, 3, u'-', true},
        {"minus over the selected minus", 0, u"-12", 0, 1, u'-', true},
        {"minus with a selection not at the start", 0, u"12", 1, 2, u'-', false},
        {"minus over the selection, another minus kept", 0, u"-12", 1, 3, u'-', false},
    };
    for (const Case& c : cases) {
        TFakeEdit edit(99, -99, 0, 1, c.decimals);
        // The text and selection go straight into the fake without TextChanged, so each case
        // checks KeyPress against that field state alone.
        edit.Text = c.text;
        edit.SelStart = c.selStart, edit.SelEnd = c.selEnd;
        EXPECT_EQ(edit.Core.KeyPress(c.ch), c.accepted) << c.what;
    }
}

TEST(NumFieldCore, MinusTypedOverTheWholeTextReplacesIt) {
    // The initial text "5.0" is wholly selected, so the first '-' replaces it at position 0.
    TFakeEdit edit(99, -99, 5, 1, 1);
    edit.SelectAll();
    edit.Type(u"-3.5");
    EXPECT_EQ(edit.Text, u"-3.5");
    EXPECT_EQ(edit.Core.Value(), -3.5);
    edit.Type(u".-"); // a second point and a minus at the end are refused
    EXPECT_EQ(edit.Text, u"-3.5");
}

TEST(NumFieldCore, SetValueRoundsToTheShownDecimalsAndNotifiesAsTheProgram) {
    TFakeEdit edit(99, 1, 10, 1, 1);
    // With the caret still at 0, typing "5" makes "510.0", which is clamped to 99, and sets
    // Modified; the later notice must show the flag cleared.
    edit.Type(u"5"); // the user-modified flag must not leak into the program's change
    edit.Notices.clear();
    edit.Core.SetValue(12.34);
    EXPECT_EQ(edit.Text, u"12.3");
    EXPECT_EQ(edit.Core.Value(), 12.3);
    ASSERT_EQ(edit.Notices.size(), 1u);
    EXPECT_EQ(edit.Notices[0].value, 12.3);
    EXPECT_FALSE(edit.Notices[0].stepped);
    EXPECT_FALSE(edit.Notices[0].modified);

    edit.Core.SetValue(12.3); // equal: nothing written, nothing raised
    EXPECT_EQ(edit.Notices.size(), 1u);
    // 500 clamps to the maximum, shown as "99.0", and -3 clamps to the minimum, shown as "1.0".
    edit.Core.SetValue(500);
    EXPECT_EQ(edit.Text, u"99.0");
    edit.Core.SetValue(-3);
    EXPECT_EQ(edit.Text, u"1.0");
    EXPECT_EQ(edit.Core.Value(), 1);
}

TEST(NumFieldCore, SetIntValueAndIntValueTruncate) {
    TFakeEdit edit(999, 0, 20, 1, 0);
    edit.Core.SetIntValue(12);
    EXPECT_EQ(edit.Text, u"12");
    EXPECT_EQ(edit.Core.IntValue(), 12);
    // 7.9 shows "7" and IntValue is 7, which is truncation, not rounding. The negative case gives
    // -2 from -2.7, toward zero.
    edit.Core.SetValue(7.9);
    EXPECT_EQ(edit.Text, u"7");
    EXPECT_EQ(edit.Core.IntValue(), 7);

    TFakeEdit negative(10, -10, -2.7, 1, 1);
    EXPECT_EQ(negative.Core.IntValue(), -2);
}

TEST(NumFieldCore, StepsWithinTheRangeAndNeverClamps) {
    struct Case {
        double max, min, start, step;
        TStepKey key;
        bool steps;
        double after;
    } cases[] = {
        {99, 1, 98, 1, TStepKey::Up, true, 99},   {99, 1, 99, 1, TStepKey::Up, false, 99},
        {100, 1, 96, 5, TStepKey::Up, false, 96}, {100, 1, 95, 5, TStepKey::Up, true, 100},
        {6, 1, 1, 1, TStepKey::Down, false, 1},   {6, 1, 2, 1, TStepKey::Down, true, 1},
        {100, 1, 4, 5, TStepKey::Down, false, 4}, {99, 1, 12.5, 1, TStepKey::Down, true, 11.5},
    };
    for (const Case& c : cases) {
        // Only the 12.5 case needs one decimal, to hold 12.5 and 11.5.
        TFakeEdit edit(c.max, c.min, c.start, c.step, c.start == 12.5 ? 1 : 0);
        EXPECT_EQ(edit.Core.KeyDown(c.key), c.steps) << c.start;
        EXPECT_EQ(edit.Core.Value(), c.after) << c.start;
        EXPECT_EQ(edit.Notices.size(), c.steps ? 1u : 0u) << c.start;
        if (c.steps) {
            EXPECT_TRUE(edit.Notices[0].stepped);
            EXPECT_FALSE(edit.Notices[0].modified);
        }
        EXPECT_FALSE(edit.Core.Stepped()) << "Stepped is only set while the step is applied";
    }
}

TEST(NumFieldCore, StepsFromTheValueNotFromOutOfRangeText) {
    TFakeEdit edit(999, 0, 20, 1, 0);
    edit.SelectAll();
    edit.Type(u"1000"); // value 999
    // Steps start from the clamped value 999. Up to 1000 is out of range and refused; down gives
    // 998 and rewrites the text.
    EXPECT_FALSE(edit.Core.KeyDown(TStepKey::Up));
    EXPECT_TRUE(edit.Core.KeyDown(TStepKey::Down));
    EXPECT_EQ(edit.Text, u"998");
}

TEST(NumFieldCore, ParseAcceptsOnlyNumbersWithAPoint) {
    // A number is an optional leading '-', ASCII digits and at most one '.', with at least one
    // digit somewhere. Plus signs, blanks, commas, exponents and full-width digits fail.
    struct Case {
        std::u16string text;
        bool parses;
        double value;
    } cases[] = {
        {u"0", true, 0},      {u"007", true, 7},
        {u"-5", true, -5},    {u"12.5", true, 12.5},
        {u".5", true, 0.5},   {u"5.", true, 5},
        {u"-.5", true, -0.5}, {u"", false, 0},
        {u"-", false, 0},     {u".", false, 0},
        {u"-.", false, 0},    {u"1,5", false, 0},
        {u" 1", false, 0},    {u"1e3", false, 0},
        {u"--1", false, 0},   {u"1-", false, 0},
        {u"1.2.3", false, 0}, {u"\xFF11", false, 0},
        {u"+1", false, 0},    {std::u16string(400, u'9'), false, 0},
    };
    for (const Case& c : cases) {
        // The -1 is never checked; the value is compared only when parsing succeeds.
        double value = -1;
        EXPECT_EQ(TNumFieldCore::Parse(c.text, value), c.parses) << c.text.size();
        if (c.parses) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
