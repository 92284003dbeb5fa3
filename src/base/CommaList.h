// The comma lists of channel files and of the settings file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TStringList = std::vector<std::string>;

// Strict comma fields: cut at every comma and only at commas; blanks belong
// to the fields. A field that begins with a double quote runs to its closing
// quote (commas inside are ordinary, "" stands for "); text after the
// closing quote up to the next comma is kept as part of the field. A line
// ending in a comma has a final empty field; an empty line has no fields.
TStringList SplitStrictCommas(std::string_view line);
// The inverse: items holding a comma or a quote, or empty, are quoted.
std::string JoinStrictCommas(const TStringList& items);

// Comma text: items separated by commas or by unquoted blanks (runs of
// blanks around a comma count as one separator). Items holding blanks,
// commas or quotes are double-quoted with inner quotes doubled.
TStringList ParseCommaText(std::string_view text);
std::string FormatCommaText(const TStringList& items);

} // namespace qv
