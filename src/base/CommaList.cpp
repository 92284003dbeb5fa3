/*
 * Splits and joins the two comma-list forms the header describes. SplitStrictCommas and
 * ParseCommaText each walk the input with one index. A leading double quote goes to ReadQuoted,
 * which consumes the quoted run and leaves the index just after it; unquoted characters are then
 * appended up to the next separator. JoinStrictCommas and FormatCommaText share Join and differ
 * only in the predicate that decides which items Quote wraps.
 */
#include "base/CommaList.h"

namespace qv {

namespace {

// Blanks are the space and the control characters.
bool IsBlank(char c) {
    // Every byte up to 0x20 is a blank; the cast keeps bytes of 0x80 and above (from Shift-JIS or
    // UTF-8 characters) from reading as negative and counting as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads a quoted run starting at text[i] == '"'; leaves i after the closing
// quote (or at the end when it is missing).
std::string ReadQuoted(std::string_view text, size_t& i) {
    std::string out;
    for (++i; i < text.size(); ++i) {
        if (text[i] == '"') {
            // A doubled quote inside the run stands for one quote: for "a""b" the loop appends a,
            // then one quote, skips the second, appends b and stops at the last quote, giving a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                ++i;
                return out;
            }
        } else {
            out += text[i];
        }
    }
    // Without a closing quote, the rest of the text becomes the item.
    return out;
}

std::string Quote(const std::string& item) {
    std::string out = "\"";
    for (char c : item) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

template <typename NeedsQuote> std::string Join(const TStringList& items, NeedsQuote needsQuote) {
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += ',';
        // Empty items are quoted so they are not lost when the text is split again: a list holding
        // one empty item joins to "" (two quote characters) rather than to nothing, which would
        // split back to no items.
        out += items[k].empty() || needsQuote(items[k]) ? Quote(items[k]) : items[k];
    }
    return out;
}

} // namespace

TStringList SplitStrictCommas(std::string_view line) {
    TStringList fields;
    if (line.empty()) return fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        // Characters after the closing quote are kept up to the comma, so the line "a,b"c,d splits
        // into a,bc and d.
        if (i < line.size() && line[i] == '"') field = ReadQuoted(line, i);
        while (i < line.size() && line[i] != ',')
            field += line[i++];
        fields.push_back(std::move(field));
        if (i >= line.size()) return fields;
        ++i; // the comma; a comma at the end leaves a final empty field
    }
}

std::string JoinStrictCommas(const TStringList& items) {
    return Join(items,
                [](const std::string& s) { return s.find_first_of(",\"") != std::string::npos; });
}

TStringList ParseCommaText(std::string_view text) {
    TStringList items;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i >= text.size()) return items;
    for (;;) {
        std::string item;
        // In comma text a blank also ends an unquoted item, so "a b, c" gives three items: a, b
        // and c.
        if (text[i] == '"') item = ReadQuoted(text, i);
        while (i < text.size() && text[i] != ',' && !IsBlank(text[i]))
            item += text[i++];
        items.push_back(std::move(item));
        skipBlanks();
        if (i >= text.size()) return items;
        // Without a comma the loop starts the next item at the current non-blank character, so a
        // run of blanks is one separator, and a comma with blanks round it is one as well.
        if (text[i] == ',') {
            ++i;
            skipBlanks();
            if (i >= text.size()) {
                items.emplace_back(); // "a," ends with an empty item
                return items;
            }
        }
    }
}

std::string FormatCommaText(const TStringList& items) {
    return Join(items, [](const std::string& s) {
        for (char c : s)
            if (c == ',' || c == '"' || IsBlank(c)) return true;
        return false;
    });
}

} // namespace qv
